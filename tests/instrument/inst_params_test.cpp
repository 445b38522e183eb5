// instParam.txt, INSTLIB.TXT and the prism list.

#include <gtest/gtest.h>

#include "foundation/field_split.h"
#include "foundation/number_text.h"
#include "instrument/inst_params.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the test reads it back; binary mode keeps each CR and LF exactly as written.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(InstParam, TheBuiltInLinesAreUsedWhenTheFileIsMissingAndNotWritten)
{
    TempDir dir;
    bool fromFile = true;
    // fromFile starts as true so that the test shows ReadInstParamLines clears it when
    // instParam.txt is missing.
    const auto lines = ReadInstParamLines(dir.path(), &fromFile);
    EXPECT_FALSE(fromFile);
    EXPECT_EQ(lines, (std::vector<std::string>{"1.3.1", "仪器通信与棱镜参数:", "COM2,115200,8,0,1,5",
                                               "Leica,TCA2003,24450,2,0,0,3000,1000", "1,,,", "=,,,"}));
    // Falling back to the built-in lines must leave the directory untouched, with no instParam.txt
    // created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("instParam.txt")));

    // The lines run in a fixed order: version, caption, port line at index 2, instrument line at
    // index 3, then one line per prism.
    const TPortLine p = ParsePortLine(lines[2]);
    EXPECT_EQ(p.port, "COM2");
    EXPECT_EQ(p.baud, "115200");
    EXPECT_EQ(p.replyTimeout, "5");
    // InstrumentSettingsFromLine turns the measure-mode text "2" into the integer 2.
    const TInstrumentSettings s = InstrumentSettingsFromLine(ParseInstrumentLine(lines[3]));
    EXPECT_EQ(s.brand, "Leica");
    EXPECT_EQ(s.model, "TCA2003");
    EXPECT_EQ(s.serialNumber, "24450");
    EXPECT_EQ(s.measureMode, 2);
}

TEST(InstParam, TheFileIsReadWithAnyLineEnd)
{
    TempDir dir;
    // The line ends are mixed here: CR LF, a lone LF and a lone CR. Exactly four lines must come
    // out, so each kind counts as one break, and the trailing CR LF adds no empty fifth line.
    WriteBytes(dir.file("instParam.txt"), "1.3.1\r\ncap\nCOM3,9600,7,1,1,4\rLeica,TS30,7,1,0,0,500,1000\r\n");
    bool fromFile = false;
    const auto lines = ReadInstParamLines(dir.path(), &fromFile);
    EXPECT_TRUE(fromFile);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(ParsePortLine(lines[2]).port, "COM3");
    EXPECT_EQ(ParseInstrumentLine(lines[3]).model, "TS30");
}

TEST(InstParam, LinesAreSplitAtCommasAndOtherwiseAtTheSeparatorFound)
{
    // The semicolon line and the comma line must give identical fields, which the loop below
    // checks on both.
    const TPortLine semi = ParsePortLine("COM3;9600;7;1;1;4");
    const TPortLine comma = ParsePortLine("COM3,9600,7,1,1,4");
    for (const TPortLine* p : {&semi, &comma}) {
        EXPECT_EQ(p->port, "COM3");
        EXPECT_EQ(p->baud, "9600");
        EXPECT_EQ(p->byteSize, "7");
        EXPECT_EQ(p->parity, "1");
        EXPECT_EQ(p->stopBits, "1");
        EXPECT_EQ(p->replyTimeout, "4");
    }
    // A blank inside a field no longer breaks a comma line.
    const TInstrumentLine i = ParseInstrumentLine("Leica,TCA2003,SN 12,2,-30,1.5,3000,1000");
    EXPECT_EQ(i.serialNumber, "SN 12");
    EXPECT_EQ(i.measureMode, "2");
    EXPECT_EQ(i.fullTurnTime, "1000");
    EXPECT_EQ(ParsePrismLine("Mini prism,-17.5,0,0").id, "Mini prism");
}

TEST(InstParam, MissingOrBrokenFieldsReadAsEmptyOrZero)
{
    // An empty line gives empty fields instead of failing.
    const TPortLine empty = ParsePortLine("");
    EXPECT_EQ(empty.port, "");
    EXPECT_EQ(empty.replyTimeout, "");
    const TInstrumentLine shortLine = ParseInstrumentLine("Sokkia,SET1X");
    EXPECT_EQ(shortLine.serialNumber, "");
    EXPECT_EQ(shortLine.fullTurnTime, "");
    // When converted to settings, "x2", "abc" and blank fields all read as 0.
    const TInstrumentSettings s = InstrumentSettingsFromLine(ParseInstrumentLine("Leica,TS30,1,x2,abc,,,"));
    EXPECT_EQ(s.measureMode, 0);
    EXPECT_EQ(s.prismConstantMm, 0.0);
    EXPECT_EQ(s.ppm, 0.0);
    // The settings conversion takes the leading digits, so "2abc" gives mode 2.
    // InstrumentLineNumbersRefusal refuses the same text further down.
    EXPECT_EQ(InstrumentSettingsFromLine(ParseInstrumentLine("L,M,S,2abc,1.5,-3")).measureMode, 2);
}

TEST(InstParam, BuiltLinesReadBackTheSame)
{
    const TPortLine port{"COM4", "19200", "8", "2", "1", "5"};
    const TInstrumentLine inst{"Leica", "TS30", "SN 7", "2", "-34.4", "1.2", "3000", "1000"};
    // Each prism row is written in order after the instrument line, and empty fields remain as
    // trailing commas, as in "1,,," and "B1,-30,2,".
    const auto lines = BuildInstParamLines(port, inst, {{"1", "", "", ""}, {"B1", "-30", "2", ""}});
    EXPECT_EQ(lines, (std::vector<std::string>{"1.3.1", "仪器通信与棱镜参数:", "COM4,19200,8,2,1,5",
                                               "Leica,TS30,SN 7,2,-34.4,1.2,3000,1000", "1,,,", "B1,-30,2,"}));
    const TInstrumentLine back = ParseInstrumentLine(lines[3]);
    EXPECT_EQ(back.serialNumber, "SN 7");
    EXPECT_EQ(back.prismConstant, "-34.4");
}

TEST(PrismList, IsBuiltFromThePrismLinesAndLookedUpWithoutLetterCase)
{
    std::vector<std::string> names;
    coor_3s corr;
    // The first four lines are skipped. Every later line becomes one name, even the blank one, and
    // a line with no corrections such as "5" gives zero corrections.
    LoadPrismList({"v", "c", "port", "inst", "1,,,", "B1,-30,2.5,1", "5", "", "=,,,"}, names, corr);
    EXPECT_EQ(names, (std::vector<std::string>{"1", "B1", "5", "", "="}));
    ASSERT_EQ(corr.size(), 5u);
    // The lookup ignores letter case, so "b1" finds "B1". Longitudinal maps to x, transverse to y
    // and vertical to z.
    const coor_3 b = PrismCorrection(names, corr, "b1");
    EXPECT_EQ(b.x, -30);
    EXPECT_EQ(b.y, 2.5);
    EXPECT_EQ(b.z, 1);
    const coor_3 five = PrismCorrection(names, corr, "5");
    EXPECT_EQ(five.x, 0);
    EXPECT_EQ(five.y, 0);
    // An id that is not in the list gives a zero correction instead of an error.
    const coor_3 none = PrismCorrection(names, corr, "B2");
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.z, 0);

    // Loading again replaces the list.
    LoadPrismList({"v", "c", "port", "inst", "A,1,2,3"}, names, corr);
    EXPECT_EQ(names, std::vector<std::string>{"A"});
    EXPECT_EQ(corr.size(), 1u);
}

// Each test gets its own temporary directory, so an INSTLIB.TXT written by one test never reaches
// another.
class Library : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(Library, BlankLinesAreSkippedWhenRead)
{
    // A library line holds the instrument fields followed by the port fields, fourteen in all.
    // Blank and whitespace-only lines are skipped.
    WriteBytes(dir.file("INSTLIB.TXT"), "\r\nSokkia,SET1X,9 9,1,0,0,500,1000,COM1,9600,8,2,1,3\r\n   \r\n"
                                        "Sokkia,SET1X,77,1\r\nsokkia,SET1X,5,1\r\nSokkia,SET1X,9 9,0\r\n");
    // brand and model as exact text
    EXPECT_EQ(ListLibrarySerials(dir.path(), "Sokkia", "SET1X"), (TarrString{"9 9", "77", "9 9"}));
    EXPECT_TRUE(ListLibrarySerials(dir.path(), "Sokkia", "SET2C").empty());

    // Two lines carry serial "9 9". Mode "1" shows that the first matching line is the one loaded.
    const auto e = LoadFromLibrary(dir.path(), "Sokkia", "SET1X", "9 9");
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->instrument.measureMode, "1");
    EXPECT_EQ(e->instrument.distanceWait, "500");
    EXPECT_EQ(e->port.port, "COM1");
    EXPECT_EQ(e->port.parity, "2");
    EXPECT_EQ(e->port.replyTimeout, "3");
    // The short line "Sokkia,SET1X,77,1" still loads, and its missing port fields come back empty.
    const auto shortLine = LoadFromLibrary(dir.path(), "Sokkia", "SET1X", "77");
    ASSERT_TRUE(shortLine.has_value());
    EXPECT_EQ(shortLine->port.port, "");
    // The brand is compared exactly, so "sokkia" with serial 77 matches no line.
    EXPECT_FALSE(LoadFromLibrary(dir.path(), "sokkia", "SET1X", "77").has_value());
}

TEST_F(Library, AMissingLibraryOffersNothing)
{
    EXPECT_TRUE(ListLibrarySerials(dir.path(), "Leica", "TS30").empty());
    EXPECT_FALSE(LoadFromLibrary(dir.path(), "Leica", "TS30", "1").has_value());
    // An empty library yields -1, the not-found index.
    EXPECT_EQ(FindInLibrary({}, "Leica", "TS30", "1"), -1);
}

// A port named "COM,2", a serial number "24,450", a prism id "1,2" or a constant with a
// decimal comma once shifted every field after it ("1,5" read as constant 1 and ppm 5). Every
// field now reads back as one field, with ',' and line breaks as '_', in instParam.txt and in
// the library line; the others read back unchanged.
TEST(InstParam, ATypedCommaOrLineBreakStaysInItsField)
{
    const TPortLine port{"COM2", "115200", "8", "0", "1", "5"};
    const TInstrumentLine inst{"Leica", "TS30", "24450", "2", "-17.5", "0", "3000", "1000"};
    const TPrismLine prism{"1", "0", "0", "0"};
    // These member-pointer arrays let one loop type the same text into each field in turn.
    std::string TPortLine::*const portFields[] = {&TPortLine::port,   &TPortLine::baud,     &TPortLine::byteSize,
                                                  &TPortLine::parity, &TPortLine::stopBits, &TPortLine::replyTimeout};
    std::string TInstrumentLine::*const instFields[] = {
        &TInstrumentLine::brand, &TInstrumentLine::model, &TInstrumentLine::serialNumber,
        &TInstrumentLine::measureMode, &TInstrumentLine::prismConstant, &TInstrumentLine::ppm,
        &TInstrumentLine::distanceWait, &TInstrumentLine::fullTurnTime};
    std::string TPrismLine::*const prismFields[] = {&TPrismLine::id, &TPrismLine::longitudinal,
                                                    &TPrismLine::transverse, &TPrismLine::vertical};
    // Lines are compared by their built text, and the first and last port fields are also checked
    // directly.
    const auto same = [](const TPortLine& a, const TPortLine& b) {
        return BuildPortLine(a) == BuildPortLine(b) && a.port == b.port && a.replyTimeout == b.replyTimeout;
    };
    // Each pair gives the typed text and what it must read back as. Every ',', CR and LF becomes
    // '_', so "a\r\nb" gives two underscores.
    for (const auto& [typed, read] : std::vector<std::pair<std::string, std::string>>{
             {"24,450", "24_450"}, {"1,5", "1_5"}, {"a\r\nb", "a__b"}, {",", "_"}}) {
        SCOPED_TRACE(typed);
        for (auto field : portFields) {
            TPortLine p = port;
            p.*field = typed;
            const TPortLine back = ParsePortLine(BuildPortLine(p));
            TPortLine want = port;
            want.*field = read;
            EXPECT_TRUE(same(back, want)) << BuildPortLine(p);
            // The port is appended after the instrument fields, so a comma in a port field must
            // not disturb the instrument part either.
            const TLibraryEntry e = ParseLibraryLine(BuildLibraryLine(BuildInstrumentLine(inst), BuildPortLine(p)));
            EXPECT_TRUE(same(e.port, want));
            EXPECT_EQ(BuildInstrumentLine(e.instrument), BuildInstrumentLine(inst));
        }
        for (auto field : instFields) {
            TInstrumentLine i = inst;
            i.*field = typed;
            TInstrumentLine want = inst;
            want.*field = read;
            const std::string line = BuildInstrumentLine(i);
            // Exactly eight comma fields after building shows that the typed comma was replaced.
            EXPECT_EQ(SplitToList(line, ',').size(), 8u) << line;
            EXPECT_EQ(ParseInstrumentLine(line).*field, read);
            EXPECT_EQ(BuildInstrumentLine(ParseInstrumentLine(line)), BuildInstrumentLine(want));
            const TLibraryEntry e = ParseLibraryLine(BuildLibraryLine(line, BuildPortLine(port)));
            EXPECT_EQ(e.instrument.*field, read);
            EXPECT_EQ(BuildPortLine(e.port), BuildPortLine(port));
        }
        for (auto field : prismFields) {
            TPrismLine r = prism;
            r.*field = typed;
            const std::vector<std::string> lines = BuildInstParamLines(port, inst, {r, prism});
            // Prism lines start at index 4. Joining with CR LF and splitting again must still give
            // six lines, so a typed line break added no extra line.
            ASSERT_EQ(SplitLines(JoinList(lines, "\r\n")).size(), 6u);
            EXPECT_EQ(ParsePrismLine(lines[4]).*field, read);
            EXPECT_EQ(BuildPrismLine(ParsePrismLine(lines[4])), lines[4]);
            // The second, untouched prism row must come out unchanged.
            EXPECT_EQ(lines[5], "1,0,0,0");
        }
    }
}

// A parity, mode or wait of letters once read as 0 (parity none, the manual-input mode,
// the shortest waits) with no word; a blank field still reads 0, as these files always read.
TEST(InstParam, AWholeNumberFieldOfNoNumberIsNamedWithItsFileAndLine)
{
    // An empty refusal means the line is accepted. A blank parity and a padded " 2 " pass, but
    // "1.0" and "3" are refused.
    const struct {
        const char* line;
        const char* refusal;
    } ports[] = {
        {"COM2,115200,8,0,1,5", ""},
        {"COM2,115200,8,,1,5", ""},
        {"COM2,115200,8, 2 ,1,5", ""},
        {"COM2,115200,8,even,1,5", "instParam.txt第3行校验必须是0到2的整数!"},
        {"COM2,115200,8,3,1,5", "instParam.txt第3行校验必须是0到2的整数!"},
        {"COM2,115200,8,1.0,1,5", "instParam.txt第3行校验必须是0到2的整数!"},
    };
    for (const auto& c : ports) EXPECT_EQ(PortLineNumbersRefusal(ParsePortLine(c.line), InstParamFileName, 3), c.refusal) << c.line;
    const struct {
        const char* line;
        const char* refusal;
    } instruments[] = {
        {"Leica,TCA2003,24450,2,0,0,3000,1000", ""},
        {"Leica,TCA2003,24450,,0,0,,", ""},
        {"Sokkia,SET1X,77,1", ""},
        {"Leica,TCA2003,24450,x,0,0,3000,1000", "INSTLIB.TXT第2行测量模式必须是0到2的整数!"},
        {"Leica,TCA2003,24450,2abc,0,0,3000,1000", "INSTLIB.TXT第2行测量模式必须是0到2的整数!"},
        {"Leica,TCA2003,24450,7,0,0,3000,1000", "INSTLIB.TXT第2行测量模式必须是0到2的整数!"},
        {"Leica,TCA2003,24450,2,0,0,3s,1000", "INSTLIB.TXT第2行测距等待时间必须是整数!"},
        {"Leica,TCA2003,24450,2,0,0,3000,1000.5", "INSTLIB.TXT第2行旋转一周时间必须是整数!"},
    };
    // The short Sokkia line passes because missing fields count as blank. "3s" and "1000.5" are
    // refused as times that are not whole numbers.
    for (const auto& c : instruments)
        EXPECT_EQ(InstrumentLineNumbersRefusal(ParseInstrumentLine(c.line), InstLibFileName, 2), c.refusal) << c.line;
}

TEST_F(Library, ALineWithANumberOfLettersLoadsNothingAndIsNamed)
{
    WriteBytes(dir.file("INSTLIB.TXT"), "Leica,TS30,1,2,0,0,500,1000,COM1,9600,8,0,1,3\r\n"
                                        "Leica,TS30,2,auto,0,0,500,1000,COM1,9600,8,0,1,3\r\n"
                                        "Leica,TS30,3,2,0,0,500,1000,COM1,9600,8,odd,1,3\r\n");
    // refusal starts as "old" so that the test shows a successful load resets it to empty.
    std::string refusal = "old";
    EXPECT_TRUE(LoadFromLibrary(dir.path(), "Leica", "TS30", "1", &refusal).has_value());
    EXPECT_EQ(refusal, "");
    EXPECT_FALSE(LoadFromLibrary(dir.path(), "Leica", "TS30", "2", &refusal).has_value());
    EXPECT_EQ(refusal, "INSTLIB.TXT第2行测量模式必须是0到2的整数!");
    EXPECT_FALSE(LoadFromLibrary(dir.path(), "Leica", "TS30", "3", &refusal).has_value());
    EXPECT_EQ(refusal, "INSTLIB.TXT第3行校验必须是0到2的整数!");
}

}  // namespace
