// Marking a movie's main timeline: one trace of the frame's number before each of its frames
// ends, the movie otherwise as it was, whatever its body's compression; movies in ActionScript 3
// stay as they are, and movies that cannot be walked are refused.
#include <gtest/gtest.h>

#include <string>

#include "package/movie_frames.h"
#include "support/swf_maker.h"

namespace saver {
namespace {

using testing::MakeSwf;
using testing::TSwfSpec;

// The main timeline's tags of an uncompressed movie: (code, body).
std::vector<std::pair<uint16_t, std::vector<uint8_t>>> Tags(const std::vector<uint8_t>& movie) {
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> tags;
  size_t at = 8;
  at += (5 + 4 * size_t(movie[at] >> 3) + 7) / 8 + 4;
  for (;;) {
    const uint16_t word = uint16_t(movie[at] | movie[at + 1] << 8);
    size_t length = word & 0x3F, header = 2;
    if (length == 0x3F) {
      length = size_t(movie[at + 2] | movie[at + 3] << 8 | movie[at + 4] << 16 | movie[at + 5] << 24);
      header = 6;
    }
    tags.emplace_back(word >> 6, std::vector<uint8_t>(movie.begin() + long(at + header), movie.begin() + long(at + header + length)));
    at += header + length;
    if ((word >> 6) == 0) return tags;
  }
}

// The text a trace action of a marking pushes, or "" for any other tag.
std::string MarkText(const std::pair<uint16_t, std::vector<uint8_t>>& tag) {
  const auto& b = tag.second;
  if (tag.first != 12 || b.size() < 6 || b[0] != 0x96 || b[3] != 0) return "";
  const size_t length = size_t(b[1] | b[2] << 8);
  if (b.size() != 3 + length + 2 || b[3 + length] != 0x26 || b[3 + length + 1] != 0) return "";
  return std::string(b.begin() + 4, b.begin() + long(3 + length - 1));
}

TEST(MovieFrames, EachFrameOfTheMainTimelineTracesItsNumber) {
  for (const bool compressed : {false, true}) {
    TSwfSpec spec;
    spec.Frames = 5;
    spec.Compressed = compressed;
    const std::vector<uint8_t> movie = MakeSwf(spec);
    const TMarkedMovie marked = MarkMovieFrames(movie);
    ASSERT_TRUE(marked.Marked);
    EXPECT_EQ(marked.FrameCount, 5);
    EXPECT_DOUBLE_EQ(marked.FrameRate, 24.0);
    EXPECT_FALSE(marked.ActionScript3);
    ASSERT_EQ(marked.Bytes[0], 'F') << "served uncompressed";
    const uint32_t length = uint32_t(marked.Bytes[4] | marked.Bytes[5] << 8 | marked.Bytes[6] << 16 | marked.Bytes[7] << 24);
    EXPECT_EQ(length, marked.Bytes.size());
    // Every show-frame tag is preceded by the mark of its frame; the other tags are unchanged.
    const auto tags = Tags(marked.Bytes);
    std::vector<std::string> marks;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> rest;
    for (size_t i = 0; i < tags.size(); ++i) {
      const std::string mark = MarkText(tags[i]);
      if (!mark.empty()) {
        marks.push_back(mark);
        ASSERT_LT(i + 1, tags.size());
        // The movie's own actions of the frame (the stop on the last) may stand between.
        const size_t next = tags[i + 1].first == 1 ? i + 1 : i + 2;
        EXPECT_EQ(tags[next].first, 1) << "a mark right before the frame ends";
      } else {
        rest.push_back(tags[i]);
      }
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"saverframe 1", "saverframe 2", "saverframe 3", "saverframe 4",
                                               "saverframe 5"}));
    TSwfSpec plain = spec;
    plain.Compressed = false;
    EXPECT_EQ(rest, Tags(MakeSwf(plain)));
  }
}

TEST(MovieFrames, ActionScript3MoviesStayAsTheyAre) {
  TSwfSpec spec;
  spec.Frames = 2;
  spec.Version = 9;
  std::vector<uint8_t> movie = MakeSwf(spec);
  // A FileAttributes tag (69) with the ActionScript 3 flag right after the header.
  const size_t firstTag = 8 + (5 + 4 * size_t(movie[8] >> 3) + 7) / 8 + 4;
  const std::vector<uint8_t> attributes = {uint8_t(69 << 6 | 4), uint8_t((69 << 6) >> 8), 0x08, 0, 0, 0};
  movie.insert(movie.begin() + long(firstTag), attributes.begin(), attributes.end());
  for (int i = 0; i < 4; ++i) movie[4 + size_t(i)] = uint8_t(movie.size() >> (8 * i));
  const TMarkedMovie marked = MarkMovieFrames(movie);
  EXPECT_TRUE(marked.ActionScript3);
  EXPECT_FALSE(marked.Marked);
  EXPECT_EQ(marked.Bytes, movie);
}

TEST(MovieFrames, MoviesThatCannotBeWalkedAreRefused) {
  TSwfSpec spec;
  spec.Frames = 3;
  const std::vector<uint8_t> good = MakeSwf(spec);
  struct TCase {
    const char* What;
    std::vector<uint8_t> Movie;
  };
  std::vector<TCase> cases = {
      {"not a movie", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
      {"a header only", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"cut in its tags", std::vector<uint8_t>(good.begin(), good.end() - 10)},
  };
  std::vector<uint8_t> longTag = good;
  longTag[good.size() - 2] = 0xFF;  // the end tag claims a long length
  longTag[good.size() - 1] = 0xFF;
  cases.push_back({"a tag past the end", longTag});
  std::vector<uint8_t> badZlib = good;
  badZlib[0] = 'C';
  cases.push_back({"a compressed body that is not zlib", badZlib});
  std::vector<uint8_t> huge = good;
  huge[7] = 0x7F;
  cases.push_back({"a length past the limit", huge});
  for (const TCase& c : cases) EXPECT_THROW(MarkMovieFrames(c.Movie), EMovieHeaderError) << c.What;
}

}  // namespace
}  // namespace saver
