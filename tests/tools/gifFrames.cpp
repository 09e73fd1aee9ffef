// A movie's GIF decoded with giflib, for the tests: `gifFrames MOVIE.gif`
// prints its frame count and size; `gifFrames MOVIE.gif N PICTURE.png`
// succeeds when frame N is that picture exactly: the same attributes, in
// the 16 colours of the screen as the GIF's only colour table, the frame
// whole.
#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/render/framePng.h"
#include "console/palette.h"

using namespace kalmeron;

// Returns 2 for wrong usage, 1 for a file that cannot be read or a mismatch, 0 on success. The
// checks share `problem`: once it is set the later ones are skipped, so the message names the
// first difference found.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: gifFrames MOVIE.gif [N PICTURE.png]\n");
        return 2;
    }
    int error = 0;
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    // Without a handle the reason is in `error`; after a failed slurp it is in gif->Error.
    if (!gif || DGifSlurp(gif) != GIF_OK) {
        std::fprintf(stderr, "gifFrames: %s: %s\n", argv[1], GifErrorString(gif ? gif->Error : error));
        return 1;
    }
    if (argc == 2) {
        std::printf("%d frames %dx%d\n", gif->ImageCount, gif->SWidth, gif->SHeight);
        return 0;
    }
    int index = std::atoi(argv[2]);
    std::string problem;
    const Rgb(&palette)[16] = modeTwelvePalette();
    FramePicture picture;
    if (!readFramePng(argv[3], palette, picture, problem)) {
        std::fprintf(stderr, "gifFrames: %s: %s\n", argv[3], problem.c_str());
        return 1;
    }
    const ColorMapObject* map = gif->SColorMap;
    if (!map || map->ColorCount != 16) problem = "the colour table is not 16 colours";
    // `problem` is tested before `map` is read, so a null map never gets as far as the loop body.
    for (int i = 0; problem.empty() && i < 16; ++i)
        if (map->Colors[i].Red != palette[i].r || map->Colors[i].Green != palette[i].g ||
            map->Colors[i].Blue != palette[i].b)
            problem = "colour " + std::to_string(i) + " is not the screen's";
    // Frames count from 0: of 10 frames, 0 to 9 are valid. This has to come before SavedImages is
    // indexed.
    if (problem.empty() && (index < 0 || index >= gif->ImageCount)) problem = "no such frame";
    if (problem.empty()) {
        const SavedImage& frame = gif->SavedImages[index];
        const GifImageDesc& desc = frame.ImageDesc;
        // A table of the frame's own would override the shared one checked above, and equal
        // indices would no longer mean equal colours.
        if (desc.ColorMap) problem = "the frame has a colour table of its own";
        else if (desc.Left != 0 || desc.Top != 0 || desc.Width != picture.width || desc.Height != picture.height)
            problem = "the frame is " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height) + ", not whole";
        // Compares pixels in step, which is why the sizes had to match first. Rows follow one
        // another, so in a picture 640 wide i = 1283 is reported as pixel 3,2.
        for (size_t i = 0; problem.empty() && i < picture.attributes.size(); ++i)
            if (frame.RasterBits[i] != picture.attributes[i])
                problem = "pixel " + std::to_string(i % size_t(picture.width)) + "," +
                          std::to_string(i / size_t(picture.width)) + " differs";
    }
    // `frame` and `desc` refer to memory owned by gif, so it is closed only after the comparison.
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
    if (!problem.empty()) {
        std::fprintf(stderr, "gifFrames: frame %d of %s against %s: %s\n", index, argv[1], argv[3], problem.c_str());
        return 1;
    }
    return 0;
}
