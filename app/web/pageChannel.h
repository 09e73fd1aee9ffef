#pragma once
// What a poster's instance and a movie's share with the page (poster.js,
// movie.js): the file handed on a piece at a time, notes, and the page's
// turn in the one-thread build.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kalmeron {

// Pieces of the file this size: each is a call on the page's thread.
constexpr size_t pagePieceSize = 1 << 18;

// A stream whose bytes go to the page's posterBytes(address, size) a piece
// at a time; a piece the page cannot hold fails the write with ENOMEM.
// `buffer` holds the piece and outlives the stream.
using PageStream = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
PageStream openPageStream(std::vector<char>& buffer);

// The page's posterNote(text): one line of what went wrong.
void notePage(const std::string& text);

// The page's posterProgress(share), at most every few tens of milliseconds
// unless `now`; in the one-thread build the page also gets its turn then.
struct PageProgress {
    double reportedAt;
    PageProgress();
    void report(double share, bool now = false);
};

}  // namespace kalmeron
