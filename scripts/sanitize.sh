#!/usr/bin/env bash
# Builds and runs the tests under the sanitizers, each in its own folder:
#   build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer + leak checking, whole suite
#   build-tsan/  ThreadSanitizer, instrument and measuring tests (the threaded code)
# Exits non-zero when a build fails or any test reports something not suppressed.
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

configure_and_build() {  # dir flags targets...
  local dir=$1 flags=$2; shift 2
  cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g -fno-omit-frame-pointer $flags" \
    -DCMAKE_EXE_LINKER_FLAGS_SANITIZE="$flags" >/dev/null
  local t=()
  for target in "$@"; do t+=(--target "$target"); done
  "${norand[@]}" cmake --build "$root/$dir" -j"$jobs" "${t[@]}"
}

run_asan() {
  configure_and_build build-asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined" all
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --test-dir "$root/build-asan" --output-on-failure -j"$jobs" --timeout 900
}

run_tsan() {
  configure_and_build build-tsan "-fsanitize=thread" instrument_tests measuring_tests
  export TSAN_OPTIONS="suppressions=$supp/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1"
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
