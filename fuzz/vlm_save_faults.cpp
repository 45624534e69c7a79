// A save over a file, with the disk failing under it through the save's seam
// (tests/support/faulty_file_calls.h): one call of any kind failing once, a
// disk that gives up at byte N, a disk with N bytes free, a file size limit
// of N bytes.
//
// Afterwards the file holds exactly its old bytes or exactly the new ones,
// and the save says which (ok or not). Only a disk that fails every write
// after byte N, or a size limit below the old length, may keep the old bytes
// from being put back, and then the result must say that they were lost. No
// temporary file stays, a second name sees what the first does, a symbolic
// link stays a link, and a file that was replaced keeps its permission bits
// and extended attribute.
//
// Input: flags (bit 0 the file exists, bit 1 it has a second name, bit 2 the
// save goes through a symbolic link, bit 3 the file has an extended
// attribute, bits 4..5 the disk: 0 sound, 1 gives up at byte N, 2 has N bytes
// free, 3 a size limit of N), an error byte (which error a failing call
// gives), a call byte (0 none; else the call of kind (byte - 1) % 11, number
// (byte - 1) / 11, as FaultyFileCalls counts them, fails once), N as a word,
// the old length as a word (below 8192), then the new records in
// fuzz_input.h's 11-byte form.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <array>

#include "fuzz_input.h"
#include "scratch_dir.h"
#include "storage/sequence_file.h"
#include "support/faulty_file_calls.h"

using namespace velmora;
using fuzz::expect;
using Call = test::FaultyFileCalls::Call;

namespace {

// What a disk gives; 0 makes a reservation claim success with nothing
// reserved (other calls fail with EIO instead).
constexpr std::array<int, 10> kErrors{ENOSPC, EFBIG,      EIO,   EDQUOT, EPERM,
                                      EXDEV,  EOPNOTSUPP, EINTR, EBUSY,  0};
constexpr const char* kAttribute = "user.velmora.fuzz";

fuzz::Bytes fileBytes(const std::vector<RecordCells>& records) {
    fuzz::Bytes out;
    for (const auto& cells : records) {
        const FileRecord r = encodeFileRecord(cells);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

bool hasAttribute(const QString& path) {
    char value[8];
    return ::getxattr(QFile::encodeName(path).constData(), kAttribute, value, sizeof value) == 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader in({data, size});
    const std::uint8_t flags = in.byte();
    const bool existing = flags & 1;
    const bool twinned = existing && (flags & 2);
    const bool viaLink = flags & 4;
    const bool attributed = existing && (flags & 8);
    const int disk = (flags >> 4) & 3;
    const int error = kErrors[in.byte() % kErrors.size()];
    const std::uint8_t callByte = in.byte();
    const std::uint16_t n = in.word();
    const fuzz::Bytes old(in.word() % 8192, 0xA5);
    std::vector<RecordCells> records;
    while (in.left() > 0) records.push_back(fuzz::readRecord(in));

    for (const QString& name : fuzz::scratchFiles()) QFile::remove(fuzz::scratchPath(name));
    const QString file = fuzz::scratchPath(QStringLiteral("sequence.vlm"));
    const QString link = fuzz::scratchPath(QStringLiteral("link.vlm"));
    const QString twin = fuzz::scratchPath(QStringLiteral("twin.vlm"));
    bool withAttribute = false;
    if (existing) {
        fuzz::writeWhole(file, old);
        expect(::chmod(QFile::encodeName(file).constData(), 0640) == 0, "chmod failed");
        if (twinned)
            expect(::link(QFile::encodeName(file).constData(),
                          QFile::encodeName(twin).constData()) == 0,
                   "no second name");
        // A file system without user attributes (tmpfs before Linux 6.6)
        // just has none.
        withAttribute = attributed && ::setxattr(QFile::encodeName(file).constData(), kAttribute,
                                                 "yes", 3, 0) == 0;
    }
    if (viaLink) expect(QFile::link(QStringLiteral("sequence.vlm"), link), "no symbolic link");
    const QStringList namesBefore = fuzz::scratchFiles();

    test::FaultyFileCalls calls;
    if (callByte != 0) {
        const auto kind = Call((callByte - 1) % test::FaultyFileCalls::kCallKinds);
        calls.failCall(kind, (callByte - 1) / test::FaultyFileCalls::kCallKinds,
                       error == 0 && kind != Call::Allocate ? EIO : error);
    }
    // An interrupted call is a passing thing: a disk that is interrupted at
    // every write from byte N on is no disk, and would keep its writer
    // retrying for ever.
    if (disk == 1) calls.failWritesFrom(n, error == 0 || error == EINTR ? EIO : error);
    if (disk == 2) calls.setFreeSpace(n);
    if (disk == 3) calls.setFileSizeLimit(n);

    RecordTable table;
    table.appendRecords(records);
    SaveResult saved;
    bool threw = false;
    try {
        saved = saveSequenceFile(viaLink ? link : file, table, calls);
    } catch (const CommandError&) {
        threw = true;
    }

    const bool mayLoseOld = disk == 1 || (disk == 3 && old.size() > n);
    expect(!saved.oldContentLost || (existing && mayLoseOld),
           "the old content was lost where it could have been put back");
    if (saved.oldContentLost) return 0;
    const bool written = !threw && saved.ok;
    expect(threw || saved.ok || saved.error != 0, "a failed save gave no reason");
    if (written) {
        expect(fuzz::readWhole(file) == fileBytes(records),
               "a save that succeeded left other bytes");
    } else if (existing) {
        expect(fuzz::readWhole(file) == old, "a failed save did not leave the old file whole");
    } else {
        expect(!QFile::exists(file), "a failed save left a new file");
    }
    QStringList namesAfter = namesBefore;
    if (!existing && written) namesAfter << QStringLiteral("sequence.vlm");
    namesAfter.sort();
    expect(fuzz::scratchFiles() == namesAfter, "a save left a file behind or took one away");
    if (viaLink) expect(QFileInfo(link).isSymLink(), "the symbolic link was replaced");
    if (twinned) {
        struct stat a {
        }, b{};
        expect(::stat(QFile::encodeName(file).constData(), &a) == 0 &&
                   ::stat(QFile::encodeName(twin).constData(), &b) == 0 && a.st_ino == b.st_ino,
               "the second name was split off");
    }
    if (existing) {
        struct stat st {};
        expect(
            ::stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & 07777) == 0640,
            "the file lost its permission bits");
        if (withAttribute) expect(hasAttribute(file), "the file lost its extended attribute");
    }
    return 0;
}
