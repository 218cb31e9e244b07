// The filter file conversion: filtry.txt in the program folder is rewritten through
// filtry2.txt with every "vyrizenidodnu" replaced by "predatumzhotoveni".
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <sys/file.h>
#include <unistd.h>
#include "app/Unit1.h"
#include "FilterLineReader.h"
#include "InOutError.h"
#include "OsPath.h"

namespace {

struct TFileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using TFile = std::unique_ptr<FILE, TFileCloser>;

[[noreturn]] void Fail(int systemError) { throw InOutErrorFromErrno(systemError); }

// Closes a file now and raises the error of a failed close (a write that only fails
// when the buffer is flushed, such as a full disk, shows here).
void CloseChecked(TFile& file) {
    FILE* f = file.release();
    if (std::fclose(f) != 0) Fail(errno);
}

// Converts the file in `folder`, step by step; the first failing step raises
// EInOutError and leaves the files as they are at that point (nothing is rolled back).
void ConvertFilterFile(const AnsiString& folder) {
    const std::string source = OsPath(folder + "filtry.txt");
    const std::string target = OsPath(folder + "filtry2.txt");

    // 2. Open the input.  A file another program holds locked counts as a sharing
    //    violation, as it would where the old program ran.
    TFile in(std::fopen(source.c_str(), "rb"));
    if (!in) Fail(errno);
    if (flock(fileno(in.get()), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) Fail(EWOULDBLOCK);

    // 3. Create (or empty) the output.
    TFile out(std::fopen(target.c_str(), "wb"));
    if (!out) Fail(errno);

    // 4. One line is always read and written; the end test comes after the write.
    TFilterLineReader reader(in.get());
    std::string line, scratch;
    do {
        if (!reader.ReadLine(line)) Fail(reader.Error());
        ConvertFilterLine(line, scratch);
        line += "\r\n";
        if (std::fwrite(line.data(), 1, line.size(), out.get()) != line.size()) Fail(errno);
    } while (!reader.AtEnd());
    if (reader.Error()) Fail(reader.Error());

    // 5. Close the input, then the output.
    CloseChecked(in);
    CloseChecked(out);

    // 6, 7. Put the converted text in place of the old one.
    if (unlink(source.c_str()) != 0) Fail(errno);
    if (std::rename(target.c_str(), source.c_str()) != 0) Fail(errno);
}

}  // namespace

// Handler of "převést filtry".  Silent on success; any failure is one plain message
// "<kind>: <text>".
void TForm1::filtrybClick() {
    try {
        ConvertFilterFile(ProgramFolder());
    } catch (const Exception& error) {
        ShowMessage(AnsiString(error.ClassName()) + ": " + error.Message());
    } catch (const std::bad_alloc&) {
        ShowMessage("EOutOfMemory: Out of memory");
    } catch (const std::exception& error) {
        ShowMessage(AnsiString("Exception: ") + error.what());
    }
}
