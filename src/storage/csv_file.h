#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "core/channel_settings.h"
#include "recorder/record_table.h"
#include "storage/file_save.h"

namespace velmora {

// The records as a spreadsheet takes them: a header "Record,<name 1>,...,
// <name 8>,Delay", then one record per line, numbered from 1, in the
// table's units, cut to the same numbers as a .vlm file keeps. A cell that
// does not convert throws its CommandError.
QByteArray encodeCsv(const ChannelSettings& channels, const RecordTable& table);

SaveResult saveCsvFile(const QString& path, const ChannelSettings& channels,
                       const RecordTable& table, FileCalls& calls = systemFileCalls());

// Why a spreadsheet's text was refused; the reader says on which line.
enum class CsvError {
    None,
    FieldCount,       // neither 9 values nor a record number and 9 values
    NotANumber,       // a value that is not a whole number
    ValueOutOfRange,  // a channel's value outside 0..255
    DelayOutOfRange,  // a delay outside 0..65535
    OpenQuote,        // a quoted field that does not end on its line
};

struct CsvParse {
    std::vector<RecordCells> records;
    CsvError error = CsvError::None;
    int line = 0;  // from 1, where the error is
};

// Records separated by ",", ";" (spreadsheets in Polish) or tabs, whichever
// the first line uses; with or without the header and the record numbers.
// On an error nothing is returned.
CsvParse parseCsv(QByteArrayView text);

struct CsvReadResult {
    CsvParse csv;
    bool ok = false;  // the file was read (its text may still be refused)
    bool tooLarge = false;
    bool notAPlainFile = false;
    int error = 0;  // the errno when none of the above says why !ok
};

CsvReadResult readCsvFile(const QString& path);

}  // namespace velmora
