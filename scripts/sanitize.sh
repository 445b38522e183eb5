#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each in its own folder:
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer + leak checking, whole suite
#   build-tsan/  ThreadSanitizer, instrument and measuring tests (the threaded code), and
#                first planted races that must be reported under the same suppressions
# Exits non-zero when a build fails, any test reports something not suppressed, or the
# planted races go unreported.
# Usage: scripts/sanitize.sh [asan|tsan]...   (both when none given); JOBS=3 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
supp=$root/scripts/sanitizers
jobs=${JOBS:-3}
export QT_QPA_PLATFORM=offscreen

if [[ -n "${CXX:-}" ]]; then cxx=$CXX
elif command -v g++ >/dev/null; then cxx=g++
elif command -v clang++ >/dev/null; then cxx=clang++
else echo "sanitize.sh: no C++ compiler (g++ or clang++) found" >&2; exit 2
fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# ThreadSanitizer cannot map its shadow memory with every address layout; run without randomisation.
norand=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
  norand=(setarch "$(uname -m)" -R)
fi

configure_and_build() {  # source dir flags targets...
  local source=$1 dir=$2 flags=$3; shift 3
  cmake -S "$source" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g -fno-omit-frame-pointer $flags" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$flags" >/dev/null
  local t=()
  for target in "$@"; do t+=(--target "$target"); done
  "${norand[@]}" cmake --build "$root/$dir" -j"$jobs" "${t[@]}"
}

run_asan() {
  configure_and_build "$root" build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined" all
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" --timeout 900
}

# A suppression that names a frame of Qt's event delivery, or of the stack that started a
# thread, hides every race of the measuring thread with the window. The planted races have
# that shape (a thread started from a click, plain ints shared with a queued call and with
# a timer slot) and must come out under the suite's own suppressions and options.
check_planted_race() {
  local dir=build-tsan/planted-race rc=0 missing=()
  configure_and_build "$supp" "$dir" "-fsanitize=thread" planted_race
  local log=$root/$dir/report.txt
  "${norand[@]}" "$root/$dir/planted_race" >"$log" 2>&1 || rc=$?
  for variable in progress ticks; do
    grep -q "Location is global '.*$variable'" "$log" || missing+=("$variable")
  done
  if [[ $rc -ne 66 || ${#missing[@]} -ne 0 ]]; then
    cat "$log" >&2
    echo "sanitize.sh: ThreadSanitizer did not report the planted races (exit $rc, unreported: ${missing[*]:-none}):" \
      "scripts/sanitizers/tsan.supp hides races in the program's own code" >&2
    return 1
  fi
  echo "sanitize.sh: the planted races are reported"
}

run_tsan() {
  configure_and_build "$root" build-tsan "-fsanitize=thread" instrument_tests measuring_tests
  export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1"
  check_planted_race || return 1
  "${norand[@]}" ctest --test-dir "$root/build-tsan" --output-on-failure -j"$jobs" --timeout 900 \
    -R '^(instrument|measuring)\.'
}

kinds=("$@")
[[ ${#kinds[@]} -eq 0 ]] && kinds=(asan tsan)
status=0
for kind in "${kinds[@]}"; do
  case $kind in
    asan) run_asan || status=1 ;;
    tsan) run_tsan || status=1 ;;
    *) echo "sanitize.sh: unknown kind '$kind' (asan or tsan)" >&2; exit 2 ;;
  esac
done
[[ $status -eq 0 ]] && echo "sanitize.sh: no unsuppressed reports"
exit $status
