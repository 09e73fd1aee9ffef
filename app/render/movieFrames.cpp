#include "app/render/movieFrames.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/cores.h"

namespace kalmeron {

// The largest scale drawn a frame to a core. Measured with bench/movieBench
// on 15 shared cores: a frame to a core draws 20 frames a second at scale 1
// against 4.7 with each frame's scan on every core (a 640x480 scan is too
// short to share out), 4.0 against 2.1 at scale 2, and still a little more
// at scale 6 (0.44 against 0.41). Past scale 8 (20 MB a frame), frames at
// once, two a core in memory, would hold gigabytes.
constexpr int framesAtOnceUpToScale = 8;

FrameWork frameWorkFor(int scale, unsigned threads) {
    unsigned cores = threads ? threads : std::max(1u, usableCores());
    if (scale <= framesAtOnceUpToScale) return {cores, 1};
    return {1, cores};
}

FramesOutcome drawFrames(const std::vector<FrameView>& frames, int first, int last, int scale, FrameWork work,
                         const std::function<bool(int index, const Picture& picture)>& take,
                         const std::function<void(int handedOn)>& done) {
    FramesOutcome outcome;
    std::mutex lock;
    std::condition_variable changed;
    std::map<int, Picture> drawn;  // waiting to be handed on
    int next = first;              // the next frame a worker takes
    int handed = first;            // the next frame to hand on
    bool stop = false;
    // Drawn ahead of the one handed on: enough to keep every worker busy
    // while one frame is slow, few enough to bound the memory.
    const int ahead = int(work.workers) * 2;
    unsigned workers = std::min<unsigned>(work.workers, unsigned(last - first + 1));

    auto worker = [&] {
        for (;;) {
            int index;
            {
                std::unique_lock hold(lock);
                changed.wait(hold, [&] { return stop || next > last || next < handed + ahead; });
                if (stop || next > last) return;
                index = next++;
            }
            const FrameView& view = frames[size_t(index)];
            Picture picture = renderPicture(view.parameters, work.threadsEach, nullptr, scale);
            std::lock_guard hold(lock);
            drawn.emplace(index, std::move(picture));
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back(worker);

    while (handed <= last) {
        Picture picture;
        {
            std::unique_lock hold(lock);
            changed.wait(hold, [&] { return drawn.contains(handed); });
            auto at = drawn.find(handed);
            picture = std::move(at->second);
            drawn.erase(at);
        }
        if (picture.failure && !outcome.failure) {
            outcome.failure = picture.failure;
            outcome.failedFrame = handed;
        }
        if (!take(handed, picture)) {
            outcome.handedOn = false;
            break;
        }
        {
            std::lock_guard hold(lock);
            ++handed;
            changed.notify_all();
        }
        if (done) done(handed - first);
    }
    {
        std::lock_guard hold(lock);
        stop = true;
        changed.notify_all();
    }
    for (std::thread& thread : threads) thread.join();
    return outcome;
}

}  // namespace kalmeron
