/*
 * Runs the scan into a PictureRows, which feeds the caller's row writer, and turns the exceptions
 * that end a scan early into an outcome. The overload that returns a Picture goes through the same
 * path with a writer that copies rows into memory.
 */
#include "app/render/renderPicture.h"

#include <algorithm>

#include "renderer/fastScan/parallelScan.h"
#include "renderer/scan/scan.h"

namespace kalmeron {

RenderOutcome renderPicture(const PlaneParameters& parameters, int scale, unsigned threads, const RowWriter& write,
                            ProgressLine* progress) {
    RenderOutcome outcome;
    // The plane's steps may fail too: its screen is known before them.
    PictureRows rows(screenSize::width * scale, screenSize::height * scale, write, progress);
    try {
        RendererState r =
            planeOf(parameters.firstStep, parameters.x1, parameters.x2, parameters.y1, parameters.y2, scale);
        scanOnCores(r, rows, threads);
    } catch (const RunTimeError& error) {
        outcome.failure = error;
    } catch (const OutputStopped&) {
    }
    // Reached after a whole scan and after either caught exception, so the remaining rows are
    // still flushed and a failed output is reported as not written.
    outcome.written = rows.finish();
    return outcome;
}

Picture renderPicture(const PlaneParameters& parameters, unsigned threads, ProgressLine* progress, int scale) {
    Picture picture;
    picture.width = screenSize::width * scale;
    picture.height = screenSize::height * scale;
    picture.attributes.resize(size_t(picture.width) * picture.height);
    auto keep = [&picture](int row, const uint8_t* attributes) {
        // The offset is widened before multiplying, since row times width can exceed an int at
        // large scales.
        std::copy_n(attributes, picture.width, picture.attributes.begin() + ptrdiff_t(row) * picture.width);
        return true;
    };
    // Only the failure is kept: this writer always returns true, so no row is refused.
    picture.failure = renderPicture(parameters, scale, threads, keep, progress).failure;
    return picture;
}

}  // namespace kalmeron
