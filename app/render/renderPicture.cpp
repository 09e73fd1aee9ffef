/*
 * Runs one scan of the parameters into a row writer, or into memory through the second overload,
 * which is the first with a writer that copies rows. PictureRows stands between the scan and the
 * writer, and both ways a scan can break off are caught here and told in the outcome.
 */
#include "app/render/renderPicture.h"

#include <algorithm>

#include "renderer/fastScan/parallelScan.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

RenderOutcome renderPicture(const Entries& parameters, int scale, unsigned threads, const RowWriter& write,
                            ProgressLine* progress) {
    RenderOutcome outcome;
    // The plane's steps may fail too: its screen is known before them.
    PictureRows rows(screenSize::width * scale, screenSize::height * scale, write, progress);
    try {
        const DerivedPlane plane = planeOf(parameters, scale);
        // Stored before the scan starts, so the route is known even when the scan then fails.
        outcome.route = chooseRoute(plane, threads);
        Carried carried{};
        scan(plane, carried, rows, *outcome.route);
    } catch (const RunTimeError& error) {
        outcome.failure = error;
    } catch (const OutputStopped&) {
    }
    // Needed on every path: after a run-time error it still writes the remaining rows, and after a
    // failed output it returns false.
    outcome.written = rows.finish();
    return outcome;
}

Picture renderPicture(const Entries& parameters, unsigned threads, ProgressLine* progress, int scale) {
    Picture picture;
    picture.width = screenSize::width * scale;
    picture.height = screenSize::height * scale;
    picture.attributes.resize(size_t(picture.width) * picture.height);
    auto keep = [&picture](int row, const uint8_t* attributes) {
        std::copy_n(attributes, picture.width, picture.attributes.begin() + ptrdiff_t(row) * picture.width);
        return true;
    };
    picture.failure = renderPicture(parameters, scale, threads, keep, progress).failure;
    return picture;
}

}  // namespace kalmeron
