#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "storage/file_calls.h"

namespace velmora {

struct SaveResult {
    bool ok = false;
    int error = 0;  // the errno of the failure when !ok
    // The failure came while the file was rewritten in place, and its old
    // content could not be put back either: the file now holds neither the
    // old content nor the new.
    bool oldContentLost = false;
};

// Replaces the content of `path` with `bytes` so that a failure at any point
// leaves the old file whole, or says that it could not.
//
// Symbolic links are followed as the system follows them (the folder's real
// path, then the link's text), also to a target that does not exist yet, and
// stay links. The new content normally goes to an unnamed file in the
// target's folder (a named temporary one where the file system has none),
// which takes the old file's owner, group, permission bits and extended
// attributes (ACLs among them), is synced and renamed over the target; the
// folder is synced after. The file is rewritten in place instead, keeping its
// inode, when that identity cannot be carried over: it has other hard links,
// its owner or attributes may not be given to a new file (a teammate's file in
// a shared folder), no temporary file can be made beside it, or the rename
// fails. In place, the new length is reserved and the old bytes kept before
// the first byte changes; on a failure they and the old length are put back.
// A device or pipe is written as it is, with nothing to put back.
SaveResult replaceFileContent(const QString& path, std::span<const std::uint8_t> bytes,
                              FileCalls& calls = systemFileCalls());

}  // namespace velmora
