#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::sim {

// The board's 16 KiB EEPROM as 512 pages of 32 bytes, optionally kept in a
// file so that what the host wrote survives a restart of the board.
class EepromStore {
  public:
    static constexpr std::size_t kPageSize = 32;
    static constexpr std::size_t kPageCount = 512;
    static constexpr std::size_t kSize = kPageSize * kPageCount;
    using Page = std::array<std::uint8_t, kPageSize>;

    // An empty path keeps the memory in RAM only.
    explicit EepromStore(std::string path);

    // Reads the file. A missing or empty file is a blank chip (all 0xFF); a file
    // of any other size than 16384 bytes is refused rather than overwritten.
    bool load(std::string& why);

    Page page(std::size_t n) const;
    // Stores the page and, with a file, replaces the file as a whole: a kill at
    // any moment leaves either the old image or the new one, never a mixture.
    bool writePage(std::size_t n, const Page& data, std::string& why);

    // The whole chip, page 0 first.
    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
    const std::string& path() const { return path_; }

  private:
    bool persist(std::string& why);

    std::string path_;
    std::array<std::uint8_t, kSize> bytes_;
};

}  // namespace velmora::sim
