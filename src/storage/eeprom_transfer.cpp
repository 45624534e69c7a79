#include "storage/eeprom_transfer.h"

namespace velmora {

UploadResult uploadTable(SerialLink& link, const RecordTable& table, bool loop,
                         const TransferProgress& progress) {
    return uploadTable(link, table, loop, defaultChannelSettings(), progress);
}

UploadResult uploadTable(SerialLink& link, const RecordTable& table, bool loop,
                         const ChannelSettings& channels, const TransferProgress& progress) {
    const UploadPlan plan = planUpload(table, loop, channels);
    const int total = int(plan.pages.size());
    UploadResult out;
    out.clamped = plan.clamped;
    for (int page = 0; page < total; ++page) {
        // A port that went away mid-transfer fails the exchange, never the program.
        const PageResult r = link.usable() ? link.writePage(plan.pages[std::size_t(page)], page)
                                           : PageResult::Failed;
        if (r == PageResult::OutOfRange) {
            out.result = UploadOutcome::OutOfPages;
            return out;
        }
        if (r != PageResult::Ok) {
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

DownloadResult downloadImage(SerialLink& link, const TransferProgress& progress) {
    DownloadResult out;
    ImageDecoder decoder;
    EepromPage page{};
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
            read = link.readPage(page, decoder.nextPage()) == PageResult::Ok;
        if (!read) return out;  // ok stays false
        decoder.addPage(page);
        out.pagesRead = decoder.nextPage();
        if (progress) progress(out.pagesRead, kPageCount);
    }
    out.ok = true;
    return out;
}

}  // namespace velmora
