/*
 * Turns an UploadProblem into the Polish warning shown before an upload, choosing one sentence by
 * the problem's kind and filling in its record number, value, channel, and the value the
 * controller will send back, as each kind needs.
 */
#include "app/eeprom_text.h"

#include <QCoreApplication>

namespace velmora {

QString uploadProblemText(const UploadProblem& problem) {
    using Kind = UploadProblem::Kind;
    switch (problem.kind) {
        // None breaks out to the empty return.
        case Kind::None:
            break;
        case Kind::EarlyEnd:
            return QCoreApplication::translate("UploadProblem",
                                               "Rekord %1 ma opóźnienie %2: sterownik zakończy na "
                                               "nim sekwencję, dalsze rekordy zostaną pominięte.")
                .arg(problem.record)
                .arg(problem.value);
        // The fourth argument adds the loop clause only when loopComesBackOn is set; otherwise %4
        // becomes empty.
        case Kind::DelayChanged:
            return QCoreApplication::translate("UploadProblem",
                                               "Rekord %1: opóźnienie %2 przekracza zakres "
                                               "0-32767 i wróci ze sterownika jako %3%4.")
                .arg(problem.record)
                .arg(problem.value)
                .arg(problem.comesBackAs)
                .arg(problem.loopComesBackOn ? QCoreApplication::translate(
                                                   "UploadProblem", ", a pętla wróci jako włączona")
                                             : QString());
        case Kind::ChannelChanged:
            return QCoreApplication::translate("UploadProblem",
                                               "Rekord %1, kanał %2: wartość %3 przekracza zakres "
                                               "0-255 i wróci ze sterownika jako %4.")
                .arg(problem.record)
                .arg(problem.channel)
                .arg(problem.value)
                .arg(problem.comesBackAs);
        // Here `record` carries the list's record count, and both %2 markers take
        // kImageRecordCapacity.
        case Kind::TooManyRecords:
            return QCoreApplication::translate(
                       "UploadProblem",
                       "Lista ma %1 rekordów, a pamięć sterownika mieści najwyżej %2; zapisanych "
                       "zostanie tylko pierwszych %2 rekordów, bez znacznika końca.")
                .arg(problem.record)
                .arg(kImageRecordCapacity);
    }
    // Reached for None and for any value outside the listed kinds.
    return {};
}

}  // namespace velmora
