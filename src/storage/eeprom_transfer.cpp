#include "eeprom_transfer.h"

namespace velmora {

UploadResult UploadTable(SerialLink& link, Pacer& pacer, const RecordTable& table, bool loop,
                         const TransferProgress& progress) {
    const UploadPlan plan = PlanUpload(table, loop);
    const int total = int(plan.pages.size());
    UploadResult out;
    for (int page = 0; page < total; ++page) {
        // A port that went away mid-transfer fails the exchange, never the program.
        const int r = link.usable()
                          ? WritePage(link, pacer, plan.pages[std::size_t(page)].data(), page)
                          : PageFailed;
        if (r == PageOutOfRange) {
            out.result = UploadOutcome::OutOfPages;
            return out;
        }
        if (r != PageOk) {
            out.result = UploadOutcome::WriteFailed;
            return out;
        }
        ++out.pagesWritten;
        if (progress) progress(out.pagesWritten, total);
    }
    // The page that would have come next is number 512, which no exchange
    // can address.
    if (!plan.complete) out.result = UploadOutcome::OutOfPages;
    return out;
}

DownloadResult DownloadImage(SerialLink& link, Pacer& pacer, const TransferProgress& progress) {
    DownloadResult out;
    ImageDecoder decoder;
    // ReadPage builds its request and takes the reply's leading bytes in the
    // buffer it is given, so it gets a work area of its own.
    std::uint8_t work[kPageSize + 3];
    for (;;) {
        const ImageDecoder::Step step = decoder.step();
        if (step == ImageDecoder::Step::End) break;
        if (step == ImageDecoder::Step::Record) {
            out.records.push_back(decoder.takeRecord());
            out.loopFlag = decoder.loopFlag();
            continue;
        }
        bool read = false;
        // Asking a vanished device again would only wait out three more
        // deadlines.
        for (int attempt = 0; attempt < kPageReadAttempts && !read && link.usable(); ++attempt)
            read = ReadPage(link, pacer, work, decoder.nextPage()) == PageOk;
        if (!read) return out;  // ok stays false
        decoder.addPage(work);
        out.pagesRead = decoder.nextPage();
        if (progress) progress(out.pagesRead, kPageCount);
    }
    out.ok = true;
    return out;
}

}  // namespace velmora
