// Reading a script workbook of 10,000 and 100,000 rows, each beside the floor of taking its two parts
// out of the archive and parsing them with a delegate that does nothing; the 10,000-row one also against
// openpyxl's read-only mode on the same file when python3 with openpyxl is at hand (Debian:
// python3-openpyxl). A ratio to the floor that stays put from 10,000 to 100,000 rows shows that the
// reader grows linearly, and so does the one for rows written in descending order.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <zip.h>

#include "import/XLSXReader.h"
#include "import/XmlParser.h"

namespace {

// Names the content type of each part that scriptWorkbook packs, so a part added there needs an
// Override here unless one of the two extension defaults fits it.
const char* const contentTypes = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)";
// The entry point of the package: its one relationship leads to xl/workbook.xml, so that path has
// to match the member name scriptWorkbook returns.
const char* const packageRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// The sheet carries no path of its own: r:id="rId1" is looked up in workbookRels, which leads to
// worksheets/sheet1.xml. The two ids must stay equal.
const char* const workbookXml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Script" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// Targets are relative to the xl folder, so "sharedStrings.xml" means the member
// xl/sharedStrings.xml.
const char* const workbookRels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";

// A script as an editor would write it: Russian and English text as shared strings, a number in A,
// video notes, a voice status on every sixth row (one shared word) and an inline note now and then;
// lean enough that 100,000 rows stay within the 16 MiB a part may hold.
std::vector<std::pair<std::string, std::string>> scriptWorkbook(int rowCount, bool descending)
{
    // A cell refers to a string by its position here. Positions 0 to 6 are the column titles in
    // the order the header loop uses them, and 7 is the status word that the row loop names by the
    // literal "7", so new fixed strings belong at the end.
    std::vector<std::string> strings
        = {"№", "Видео", "Video", "Русский", "English", "Статус", "Примечание", "Озвучено"};
    // Appends without looking for an equal text and returns the new position as cell content: the
    // first call returns "8", after the eight fixed strings.
    const auto sharedIndex = [&](std::string text) {
        strings.push_back(std::move(text));
        return std::to_string(strings.size() - 1);
    };
    // Without a type the cell has no t attribute and its value counts as a plain number; with "s"
    // the value is a position in the shared strings.
    const auto cell = [](const std::string& ref, const std::string& value, const char* type = nullptr) {
        return "<c r=\"" + ref + "\"" + (type ? std::string(" t=\"") + type + "\"" : "") + "><v>" + value + "</v></c>";
    };

    // The literal ends inside the opened row 1, which the header loop fills and the line after it
    // closes.
    std::string sheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)";
    const char* const headerColumns = "ABCDEFH";
    // Column G is skipped: A to F take strings 0 to 5, and the seventh title, string 6, lands in
    // H.
    for (int i = 0; i < 7; ++i)
        sheet += cell(std::string(1, headerColumns[i]) + "1", std::to_string(i == 6 ? 6 : i), "s");
    sheet += "</row>";

    for (int i = 0; i < rowCount; ++i) {
        // Both orders cover rows 2 to rowCount + 1. With 10,000 rows, ascending runs from 2 to
        // 10001 and descending from 10001 to 2; the header stays the first row written in either
        // case.
        const int r = descending ? rowCount + 1 - i : i + 2;
        const std::string row = std::to_string(r);
        // The number in A is the row less one, so the first script row, row 2, is numbered 1
        // whatever the order.
        sheet += "<row r=\"" + row + "\">" + cell("A" + row, std::to_string(r - 1));
        if (r % 10 == 0) {
            sheet += cell("B" + row, sharedIndex("Крупный план, окно " + row), "s");
            sheet += cell("C" + row, sharedIndex("Close-up, the window " + row), "s");
        }
        // The row number makes each text distinct, so the string table grows with the sheet:
        // 10,000 rows give 8 fixed strings, 20,000 texts and 2,000 video notes, 22,008 in all.
        sheet += cell("D" + row, sharedIndex("Строка " + row + ": мы вернёмся сюда завтра."), "s");
        sheet += cell("E" + row, sharedIndex("Line " + row + ": we will come back tomorrow."), "s");
        if (r % 6 == 0)
            sheet += cell("F" + row, "7", "s");
        // The text sits in the cell itself and adds nothing to the shared strings, so the workbook
        // holds both ways of storing text.
        if (r % 14 == 0)
            sheet += "<c r=\"H" + row + "\" t=\"inlineStr\"><is><t>медленнее</t></is></c>";
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    // Built only after the rows, because sharedIndex adds strings while they are written. The raw
    // literal ends with the opening quote of count, which the next line closes.
    std::string shared = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")"
        + std::to_string(strings.size()) + "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">";
    // Texts go in unescaped, which holds as long as none of them contains & or <.
    for (const auto& s : strings)
        shared += "<si><t>" + s + "</t></si>";
    shared += "</sst>";

    return {{"[Content_Types].xml", contentTypes}, {"_rels/.rels", packageRels}, {"xl/workbook.xml", workbookXml},
        {"xl/_rels/workbook.xml.rels", workbookRels}, {"xl/sharedStrings.xml", shared},
        {"xl/worksheets/sheet1.xml", sheet}};
}

// Makes the workbooks on demand in a folder of this process and keeps them for later benchmarks,
// so that one file serves the floor, the reader and openpyxl. The process id in the folder name
// keeps two runs at the same time apart; the destructor removes the folder with all it holds.
class BenchFiles final {
public:
    BenchFiles()
        : folder(std::filesystem::temp_directory_path() / ("qb-import-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
    }
    ~BenchFiles() { std::filesystem::remove_all(folder); }

    // Returns the path of the workbook, writing the file on the first request for this size and
    // order. The reference stays good while further workbooks are added, since a std::map does not
    // move its elements.
    const std::filesystem::path& workbook(int rowCount, bool descending)
    {
        const auto key = std::pair(rowCount, descending);
        if (const auto found = workbooks.find(key); found != workbooks.end())
            return found->second;

        const auto path = folder / ("script-" + std::to_string(rowCount) + (descending ? "-descending" : "") + ".xlsx");
        // Has to live until zip_close: the sources below are made with a last argument of 0, so
        // libzip neither copies nor frees the bytes, and it reads them only when the archive is
        // closed.
        const auto members = scriptWorkbook(rowCount, descending);
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive)
            throw std::runtime_error("cannot create the workbook");
        for (const auto& [name, bytes] : members)
            zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0);
        // Compression and writing happen here; until this call the file has no content from the
        // members.
        if (zip_close(archive) != 0)
            throw std::runtime_error("cannot write the workbook");
        return workbooks.emplace(key, path).first->second;
    }

    // Public because the openpyxl benchmark puts its Python script here, to be removed along with
    // the workbooks.
    std::filesystem::path folder;

private:
    std::map<std::pair<int, bool>, std::filesystem::path> workbooks;
};

// The folder is created on the first call, so a run whose filter selects none of these benchmarks
// leaves the disk alone, and it is removed when the static is destroyed at normal exit.
BenchFiles& files()
{
    static BenchFiles instance;
    return instance;
}

// Inflates one member into memory in pieces of up to 64 KiB, appending each until zip_fread
// returns no more bytes. A name the archive lacks throws.
std::string member(zip_t* archive, const char* name)
{
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        throw std::runtime_error(std::string("no member ") + name);
    std::string bytes;
    char chunk[65536];
    for (zip_int64_t n; (n = zip_fread(file, chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, std::size_t(n));
    zip_fclose(file);
    return bytes;
}

// Takes the parser's events and drops them, so that the floor holds the cost of parsing without
// that of building anything.
struct NoDelegate final : qb::XmlParserDelegate {
    void didStartElement(const qb::XmlName&, const qb::XmlAttributes&) override { }
    void foundCharacters(std::string_view) override { }
    void didEndElement(const qb::XmlName&) override { }
};

// Seconds per run of the floor and of the reader, by workbook, for the ratios.
std::map<std::pair<int, bool>, double> floorSeconds;
// Written by BM_XLSXReader_read and read again by the openpyxl benchmark for its ratio. The
// library may run a benchmark several times while it settles on an iteration count; the last run
// overwrites the earlier ones.
std::map<std::pair<int, bool>, double> readerSeconds;

// Wall-clock average, to be called right after the loop: the iteration count is complete only
// then, and later work would be counted in. Ten iterations in 2 s give 0.2.
double secondsPerRun(std::chrono::steady_clock::time_point start, const benchmark::State& state)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
}

// The floor: both parts inflated and parsed, nothing kept.
void BM_inflate_and_bare_parse(benchmark::State& state)
{
    const auto key = std::pair(int(state.range(0)), state.range(1) != 0);
    // Fetched before the clock starts, as the first request for a size generates the whole
    // workbook.
    const auto& path = files().workbook(key.first, key.second);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int error = 0;
        // Opened anew in every iteration, because the reader is also handed a path and not an open
        // archive.
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
        if (!archive)
            throw std::runtime_error("cannot open the workbook");
        NoDelegate nothing;
        qb::parseXml(member(archive, "xl/sharedStrings.xml"), nothing);
        qb::parseXml(member(archive, "xl/worksheets/sheet1.xml"), nothing);
        // Closes the archive without writing, as nothing was changed.
        zip_discard(archive);
    }
    floorSeconds[key] = secondsPerRun(start, state);
}

// Times the whole read from path to blocks, and sets it against the floor measured on the same
// file.
void BM_XLSXReader_read(benchmark::State& state)
{
    const auto key = std::pair(int(state.range(0)), state.range(1) != 0);
    const auto& path = files().workbook(key.first, key.second);
    std::size_t blocks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto result = qb::XLSXReader::read(path);
        // Kept outside the loop because the result is gone at the end of each iteration, while the
        // counter is set after the last.
        blocks = result.size();
        benchmark::DoNotOptimize(result);
    }
    // Stored under the same key the floor uses, so that ratios are formed only between runs on the
    // same workbook.
    const double seconds = readerSeconds[key] = secondsPerRun(start, state);
    state.counters["blocks"] = double(blocks);
    state.counters["file_KiB"] = double(std::filesystem::file_size(path)) / 1024;
    // When a filter leaves the floor out there is nothing to divide by, and the counter is
    // omitted. A read of 0.3 s over a floor of 0.1 s shows as 3.
    if (const auto floor = floorSeconds.find(key); floor != floorSeconds.end())
        state.counters["x_floor"] = seconds / floor->second;
}

// rows, descending order (1) or not (0)
void workbooks(benchmark::internal::Benchmark* b)
{
    // Descending order is measured at 100,000 rows only, to be compared with the ascending run of
    // that size.
    b->ArgNames({"rows", "descending"})->Args({10000, 0})->Args({100000, 0})->Args({100000, 1});
    b->Unit(benchmark::kMillisecond);
}
// Registered ahead of the reader, since benchmarks run in this order by default and the reader
// looks up the floor's times.
BENCHMARK(BM_inflate_and_bare_parse)->Apply(workbooks);
BENCHMARK(BM_XLSXReader_read)->Apply(workbooks);

// The same work in openpyxl: open read-only, walk rows 2.. over columns A..H, make a block of every row
// with text in D or E. The interpreter's start and the module import are not timed.
const char* const peerScript = R"(import sys, time
import openpyxl

def read(path):
    wb = openpyxl.load_workbook(path, read_only=True, data_only=True)
    ws = wb.worksheets[0]
    blocks = []
    for r, row in enumerate(ws.iter_rows(min_row=2, max_col=8, values_only=True), start=2):
        a, b, c, d, e, f, g, h = (tuple(row) + (None,) * 8)[:8]
        ru = "" if d is None else str(d)
        en = "" if e is None else str(e)
        if not ru and not en:
            continue
        number = str(a) if a not in (None, "") else str(r - 1)
        if number.endswith(".0"):
            number = number[:-2]
        blocks.append(("row-%d" % r, number, b, c, ru, en, f, h))
    wb.close()
    return blocks

times = []
for _ in range(int(sys.argv[2])):
    start = time.perf_counter()
    blocks = read(sys.argv[1])
    times.append(time.perf_counter() - start)
print(len(blocks), *times)
)";

std::string python()
{
    // The Debian package installs into the system interpreter, which may not be the first on PATH.
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// Runs the Python script once, before the measured loop, and lets it time each of its reads
// itself. The loop then only hands those times to the library, which keeps the interpreter's start
// and the pipe out of the result.
void BM_openpyxl_read_only(benchmark::State& state)
{
    auto& f = files();
    const auto script = f.folder / "peer.py";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python opens it.
    std::ofstream(script) << peerScript;
    const auto& workbook = f.workbook(10000, false);

    // The count fixed at registration, 5, is known before the loop starts, so Python can be asked
    // for exactly as many timings as the loop will use.
    const int runs = int(state.max_iterations);
    // The quotes keep a temporary path with spaces in one argument. Python's error text is
    // dropped, as a failure shows in the exit status and the output.
    const std::string command
        = python() + " '" + script.string() + "' '" + workbook.string() + "' " + std::to_string(runs) + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        // A failing exit status discards partial output too, which leads to the skip below.
        if (::pclose(pipe) != 0)
            output.clear();
    }
    // The script prints one line, the block count followed by a time in seconds for each run: with
    // 5 runs, six numbers.
    std::istringstream in(output);
    std::size_t blocks = 0;
    std::vector<double> times;
    in >> blocks;
    for (double t; in >> t;)
        times.push_back(t);
    // Also catches empty output: the count cannot be read, the stream stays failed and no times
    // are collected, so 0 is compared with 5.
    if (times.size() != std::size_t(runs)) {
        state.SkipWithError("skipped: python3 with openpyxl is not installed (Debian: python3-openpyxl)");
        return;
    }
    // The times compare only if both sides make the same number of blocks from the file. This
    // extra read lies outside the timed loop.
    if (blocks != qb::XLSXReader::read(workbook).size()) {
        state.SkipWithError("openpyxl read a different number of blocks");
        return;
    }

    std::size_t i = 0;
    double total = 0;
    for (auto _ : state) {
        // The loop makes exactly as many passes as there are times, so i stays within the vector.
        state.SetIterationTime(times[i]);
        total += times[i++];
    }
    state.counters["blocks"] = double(blocks);
    // Needs the reader's ascending run of 10,000 rows earlier in the same process, else the
    // counter is left out. A mean of 1 s against 0.05 s in the reader shows as 20.
    if (const auto reader = readerSeconds.find({10000, false}); reader != readerSeconds.end())
        state.counters["x_slower_than_XLSXReader"] = total / double(runs) / reader->second;
}
// The fixed iteration count keeps the library from searching for one, and manual time makes it
// take the values set in the loop in place of its own clock.
BENCHMARK(BM_openpyxl_read_only)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
