/*
 * Builds a saver file by copying the player and appending a package: the item blocks, the texts,
 * the fixed record and the magic. BuildSaver finds how much of the player to copy, lets WriteSaver
 * fill a temporary file and renames it to the requested name once it is complete. TPackageBuilder
 * streams the items through TOutput, whose running position yields the offsets and block sizes.
 * The fixed record comes after the blocks because it holds the sizes and counts gathered while
 * writing them.
 */
#include "package/package_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "package/file_reasons.h"
#include "package/package_reader.h"

namespace saver {
namespace {

constexpr size_t kCopyChunkSize = 524288;
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

class TOutput {
 public:
  // Writes `path`; messages name `shownAs`, the file the user asked for.
  TOutput(const std::filesystem::path& path, const std::filesystem::path& shownAs) : FPath(shownAs) {
    // Clears an older code so the message cannot report an unrelated failure. Where errno stays 0,
    // EIO stands in, since the text for 0 would describe success.
    errno = 0;
    FFile.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!FFile) throw TBuildError("cannot create " + FPath.string() + ": " + std::strerror(errno ? errno : EIO));
  }
  void Write(const void* data, size_t count) {
    if (!FFile.write(static_cast<const char*>(data), std::streamsize(count))) Fail();
    FPosition += int64_t(count);
  }
  // Rewrites bytes already written (a directory whose entries were not known in advance).
  void Patch(int64_t position, const void* data, size_t count) {
    // The last seek returns to the end of the data; without it the next Write would land on the
    // bytes after the patched part. FPosition stays as it is because the file does not grow.
    if (!FFile.seekp(position) || !FFile.write(static_cast<const char*>(data), std::streamsize(count)) ||
        !FFile.seekp(FPosition))
      Fail();
  }
  int64_t Position() const { return FPosition; }
  void Close() {
    // Closing flushes the stream's buffer, so a full disk may show up only here. That is why this
    // has to succeed before the file is renamed.
    FFile.close();
    if (!FFile) Fail();
  }

 private:
  [[noreturn]] void Fail() {
    throw TBuildError("cannot write " + FPath.string() + ": " + std::strerror(errno ? errno : EIO));
  }
  std::filesystem::path FPath;
  std::ofstream FFile;
  int64_t FPosition = 0;
};

// Ties zlib's state to a scope, so an exception halfway through a file still frees it. It must not
// be copied: both copies would end the same state.
struct TDeflater {
  z_stream Stream{};
  TDeflater() {
    if (deflateInit(&Stream, Z_DEFAULT_COMPRESSION) != Z_OK) throw TBuildError("zlib cannot start");
  }
  ~TDeflater() { deflateEnd(&Stream); }
};

class TPackageBuilder {
 public:
  TPackageBuilder(TOutput& out, const TBuildProgress& progress, int64_t total)
      : FOut(out), FProgress(progress), FTotal(total), FBuffer(kCopyChunkSize), FPacked(kCopyChunkSize) {}

  void CopyPlayer(const std::filesystem::path& player, int64_t length) {
    errno = 0;
    std::ifstream in(player, std::ios::binary);
    if (!in) throw TBuildError(FileFailure("cannot read the player", player));
    for (int64_t left = length; left > 0;) {
      const auto want = std::streamsize(std::min<int64_t>(left, int64_t(FBuffer.size())));
      // Reads exactly `want` bytes, so a player that has become shorter since its length was
      // measured fails here.
      if (!in.read(FBuffer.data(), want)) throw TBuildError("cannot read the player " + player.string());
      FOut.Write(FBuffer.data(), size_t(want));
      left -= want;
      Advance(want);
    }
  }

  // Adds one file, stored or packed. Returns its size and the number of bytes written for it.
  std::pair<int32_t, int32_t> AddFile(const TManifestFile& file, bool packed) {
    errno = 0;
    std::ifstream in(file.Path, std::ios::binary);
    if (!in) throw TManifestError(file.Line, FileFailure("cannot read", file.Path));
    const int64_t before = FOut.Position();
    int64_t size = 0;
    TDeflater deflater;
    z_stream& z = deflater.Stream;
    while (true) {
      in.read(FBuffer.data(), std::streamsize(FBuffer.size()));
      const int64_t got = in.gcount();
      if (in.bad()) throw TManifestError(file.Line, "cannot read " + file.Path.string());
      size += got;
      if (size > kMaxInt32)
        throw TManifestError(file.Line, file.Path.string() + " is larger than a package entry can hold (2 GiB)");
      // A short read marks the end. A file of 1048576 bytes gives two full reads of 524288 and a
      // third of 0, and that empty round must still run to pass Z_FINISH to zlib.
      const bool last = got < int64_t(FBuffer.size());
      if (!packed) {
        FOut.Write(FBuffer.data(), size_t(got));
      } else {
        z.next_in = reinterpret_cast<Bytef*>(FBuffer.data());
        z.avail_in = uInt(got);
        // A full output buffer means zlib may hold more, so it is called again until room is left.
        // Only then may FBuffer be refilled.
        do {
          z.next_out = reinterpret_cast<Bytef*>(FPacked.data());
          z.avail_out = uInt(FPacked.size());
          deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
          FOut.Write(FPacked.data(), FPacked.size() - z.avail_out);
        } while (z.avail_out == 0);
      }
      Advance(got);
      if (last) break;
    }
    if (size == 0) throw TManifestError(file.Line, file.Path.string() + " is empty");
    const int64_t written = FOut.Position() - before;
    // Data that does not compress grows slightly when packed, so a file just under the limit can
    // still exceed it here.
    if (written > kMaxInt32)
      throw TManifestError(file.Line, file.Path.string() + " is larger than a package entry can hold (2 GiB)");
    return {int32_t(size), int32_t(written)};
  }

  int32_t BlockSince(int64_t start) const { return ToInt32(FOut.Position() - start); }

  // Writes a block as a directory of N-byte entries followed by the items. A zeroed directory is
  // written first to reserve its place, then patched once the offsets and sizes are known. `items`
  // is a copy, so filling in the entries leaves the manifest untouched.
  template <class TItem, size_t N>
  int32_t AddGroup(std::vector<TItem> items, int64_t offsetBase, std::array<uint8_t, N> (*encode)(const decltype(TItem::Entry)&),
                   int32_t& count) {
    const int64_t blockStart = FOut.Position();
    std::vector<uint8_t> directory(items.size() * N);
    FOut.Write(directory.data(), directory.size());
    for (size_t i = 0; i < items.size(); ++i) {
      auto& entry = items[i].Entry;
      // Taken before the item is written, so it points at its first byte. With two pictures and
      // the block 1000 bytes after offsetBase, the first Offset is 1000 + 2 * 840 = 2680.
      entry.Offset = ToInt32(FOut.Position() - offsetBase);
      const auto [size, written] = AddFile(items[i].File, items[i].File.Packed);
      entry.Size = size;
      // A PackedSize of 0 marks an item that is stored unpacked.
      entry.PackedSize = items[i].File.Packed ? written : 0;
      const auto bytes = EncodeWithLine(encode, entry, items[i].File.Line);
      std::copy(bytes.begin(), bytes.end(), directory.begin() + std::ptrdiff_t(i * N));
    }
    FOut.Patch(blockStart, directory.data(), directory.size());
    count = ToInt32(int64_t(items.size()));
    return BlockSince(blockStart);
  }

  int64_t Position() const { return FOut.Position(); }

 private:
  template <class TEntry, size_t N>
  static std::array<uint8_t, N> EncodeWithLine(std::array<uint8_t, N> (*encode)(const TEntry&), const TEntry& entry,
                                               int line) {
    try {
      return encode(entry);
    } catch (const std::length_error& error) {
      throw TManifestError(line, error.what());
    }
  }
  // Checks only the upper limit, since callers pass counts and distances between growing
  // positions, which are not negative.
  static int32_t ToInt32(int64_t value) {
    if (value > kMaxInt32) throw TBuildError("the package is larger than its 32-bit sizes can describe (2 GiB)");
    return int32_t(value);
  }
  void Advance(int64_t bytes) {
    FDone += bytes;
    if (FProgress) FProgress(FDone, FTotal);
  }

  TOutput& FOut;
  const TBuildProgress& FProgress;
  int64_t FTotal;
  int64_t FDone = 0;
  std::vector<char> FBuffer;
  std::vector<char> FPacked;
};

// Staying in the target's directory lets the later rename replace the file without copying across
// file systems.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& out) {
  std::random_device random;
  const uint64_t token = (uint64_t(random()) << 32) ^ random();
  std::filesystem::path temp = out;
  temp += ".partial-" + std::to_string(token);
  return temp;
}

// Serves only the progress total. A file whose size cannot be read is left out here; AddFile
// reports it with its manifest line if it cannot be opened.
int64_t InputBytes(const TManifest& m) {
  int64_t total = 0;
  auto add = [&](const TManifestFile& f) {
    std::error_code error;
    if (f.Path.empty()) return;
    const auto size = std::filesystem::file_size(f.Path, error);
    if (!error) total += int64_t(size);
  };
  for (const TManifestFile* f : {&m.Flash, &m.Preview, &m.Banner, &m.ExitBanner, &m.Logo, &m.Background}) add(*f);
  for (const auto& item : m.Pictures) add(item.File);
  for (const auto& item : m.Masks) add(item.File);
  for (const auto& item : m.Sounds) add(item.File);
  for (const auto& item : m.Music) add(item.File);
  return total;
}

TBuildResult WriteSaver(const TManifest& m, const std::filesystem::path& player, int64_t playerLength, TOutput& out,
                        const TBuildProgress& progress) {
  TPackageBuilder builder(out, progress, playerLength + InputBytes(m));
  builder.CopyPlayer(player, playerLength);
  const int64_t start = builder.Position();
  TSCFixedSizeInfo fixed = m.Fixed;

  // An item without a path writes nothing and leaves its sizes as they came in m.Fixed.
  auto single = [&](const TManifestFile& file, bool packed, int32_t& size, int32_t& stored) {
    if (file.Path.empty()) return;
    std::tie(size, stored) = builder.AddFile(file, packed);
  };
  int32_t unused = 0;
  // The order of the calls from here to the texts must match TPackageBlock, because a reader finds
  // each block by adding up the sizes of those before it.
  single(m.Flash, false, fixed.FlashSize, unused);
  single(m.Preview, false, fixed.PreviewSize, unused);
  single(m.Banner, false, fixed.BannerSize, unused);
  single(m.ExitBanner, true, fixed.ExitBannerSize, fixed.ExitBannerPackedSize);
  single(m.Logo, true, fixed.LogoSize, fixed.LogoPackedSize);
  fixed.PicturesSize = builder.AddGroup(m.Pictures, start, &EncodePictureEntry, fixed.PictureCount);
  fixed.MasksSize = builder.AddGroup(m.Masks, start, &EncodeMaskEntry, fixed.MaskCount);
  fixed.EnterSoundsSize = builder.AddGroup(m.Sounds, start, &EncodeSoundEntry, fixed.EnterSoundCount);
  single(m.Background, true, fixed.BackgroundSize, fixed.BackgroundPackedSize);
  // Melodies count their Offset from the start of their own block.
  fixed.MusicSize = builder.AddGroup(m.Music, builder.Position(), &EncodeMusicEntry, fixed.MusicCount);

  std::vector<uint8_t> strings;
  try {
    strings = EncodePackageStrings(m.Strings);
  } catch (const std::length_error& error) {
    throw TBuildError(error.what());
  }
  const int64_t stringsStart = builder.Position();
  out.Write(strings.data(), strings.size());
  fixed.StringsSize = builder.BlockSince(stringsStart);

  // Includes the tail: 1000 bytes of blocks and texts give 1000 + 230 = 1230, the distance from
  // the end of the file back to `start`.
  const int64_t packageSize = builder.Position() - start + kPackageTailSize;
  if (packageSize > kMaxInt32) throw TBuildError("the package is larger than its 32-bit sizes can describe (2 GiB)");
  fixed.PackageSize = int32_t(packageSize);
  std::array<uint8_t, kFixedSizeInfoSize> record;
  try {
    record = EncodeFixedSizeInfo(fixed);
  } catch (const std::length_error& error) {
    throw TBuildError(error.what());
  }
  out.Write(record.data(), record.size());
  out.Write(kPackageMagic.data(), kPackageMagic.size());
  return TBuildResult{fixed, start, out.Position()};
}

}  // namespace

// A player that already carries a package counts only up to where that package starts, so building
// from a finished saver replaces its package instead of stacking a second one.
int64_t PlayerLength(const std::filesystem::path& player) {
  try {
    TPackageReader reader(player.string());
    if (!reader.HasMagic()) return reader.FileSize();
    reader.ReadTail();
    return reader.PackageStart();
  } catch (const TPackageError& error) {
    throw TBuildError("the player " + player.string() + ": " + error.what());
  }
}

TBuildResult BuildSaver(const TManifest& manifest, const std::filesystem::path& player,
                        const std::filesystem::path& out, const TBuildProgress& progress) {
  const int64_t playerLength = PlayerLength(player);
  const std::filesystem::path temp = TemporaryNameBeside(out);
  try {
    // `output` lives inside the try block, so on an exception it is destroyed, and its file
    // closed, before the handler removes the file.
    TOutput output(temp, out);
    TBuildResult result = WriteSaver(manifest, player, playerLength, output, progress);
    output.Close();
    namespace fs = std::filesystem;
    std::error_code error;
    fs::permissions(temp,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    fs::perm_options::replace, error);
    if (!error) fs::rename(temp, out, error);
    // The temporary name is ours: the message names the file the user asked for.
    if (error) throw TBuildError("cannot write " + out.string() + ": " + error.message());
    return result;
  } catch (...) {
    // Removing with an error code keeps a failed clean-up from replacing the exception being
    // passed on.
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
}

}  // namespace saver
