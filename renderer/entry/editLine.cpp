/*
 * Runs the key loop behind a typed entry: a key changes a buffer of codes and the screen cells
 * that show it in step, until Enter hands back the buffer. Plain codes and extended keys go
 * through separate switches, whose cursor moves end in place and whose text changes end in redraw.
 * Both walk the screen's text cursor one cell at a time from where they last left it, so between
 * keys it has to stay there.
 */
#include "renderer/entry/editLine.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/runTimeError.h"

namespace kalmeron {

namespace {

bool isWordCharacter(uint8_t code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// Codes that go into the line as characters, among them the control codes with no editing job.
// Enter (13) is missing because run takes it before handle is called.
bool isOrdinary(uint8_t code) {
    switch (code) {
    case 1: case 4: case 15: case 16: case 17: case 19: case 22: case 23: case 24: case 25: case 26:
        return true;
    default:
        return code >= 32 && code != 253;
    }
}

// Extended keys that sound the bell: no meaning in a line.
bool isBellKey(uint8_t scan) {
    using namespace scanCode;
    if (scan == up || scan == down || scan == pageUp || scan == pageDown || scan == ctrlHome ||
        scan == ctrlPageDown || scan == ctrlPageUp || scan == shiftTab || scan == ctrl2)
        return true;
    // Each test takes a whole keyboard row as one range, so it relies on the scan codes of a row
    // being consecutive.
    if ((scan >= altQ && scan <= altP) || (scan >= altA && scan <= altL) || (scan >= altZ && scan <= altM)) return true;
    if (scan >= alt1 && scan <= altEquals) return true;
    return (scan >= shiftF1 && scan <= altF10) || (scan >= shiftF11 && scan <= altF12);
}

class LineEditor {
public:
    explicit LineEditor(Console& console) : console_(console), screen_(console.screen) {}

    std::string run() {
        for (;;) {
            showEntryCursor(screen_, insert_ ? EntryGlyph::lowerHalfBlock : EntryGlyph::fullBlock);
            PcKey key = nextKey();
            hideEntryCursor(screen_);
            // An extended key's value is a scan code, which may also be 13, so the flag has to be
            // tested too. Enter returns all length_ codes, even those right of the cursor.
            if (!key.extended && (key.value == '\r')) return std::string(codes_, codes_ + length_);
            handle(key);
        }
    }

private:
    PcKey nextKey() {
        // A wait can end without a key, so each round polls the run time and looks for a key again
        // before waiting.
        for (;;) {
            linePoll(console_.runTime);
            if (auto key = pollKey(console_)) return *key;
            waitForKeyOrEvent(console_);
        }
    }

    // Cursor moves and erasing to the end or the whole line drop insert mode; typing, backspace,
    // tab and delete keep it.
    void handle(PcKey key) {
        if (key.extended) return handleExtended(key.value);
        uint8_t code = key.value;
        if (isOrdinary(code)) {
            enter(code);
            return;
        }
        switch (code) {
        case 2: insert_ = false; return place(wordLeft());
        case 3: insert_ = false; place(length_); reportBreak();
        case 5: insert_ = false; return erase(index_, length_);
        case 6: insert_ = false; return place(wordRight());
        case 8: return backspace();
        case 9: return tab();
        case 10: insert_ = false; return;
        case 11: insert_ = false; return place(0);
        case 14: insert_ = false; return place(length_);
        case 18: insert_ = !insert_; return;
        case 20: return toggleKeyLine();
        case 21: case 27: insert_ = false; erase(0, length_); return place(0);
        case 28: insert_ = false; return moveRight();
        case 29: insert_ = false; return place(std::max(index_ - 1, 0));
        case 253: return;
        default: return console_.platform.bell();  // 0, 7, 12, 30, 31
        }
    }

    void handleExtended(uint8_t scan) {
        using namespace scanCode;
        switch (scan) {
        case left: insert_ = false; return place(std::max(index_ - 1, 0));
        case right: insert_ = false; return moveRight();
        case home: insert_ = false; return place(0);
        case end: insert_ = false; return place(length_);
        case ctrlLeft: insert_ = false; return place(wordLeft());
        case ctrlRight: insert_ = false; return place(wordRight());
        case ctrlEnd: insert_ = false; return erase(index_, length_);
        case insert: insert_ = !insert_; return;
        case del: return erase(index_, std::min(index_ + 1, length_));
        default:
            // Extended keys found neither here nor in isBellKey are ignored silently.
            if (isBellKey(scan)) console_.platform.bell();
        }
    }

    // An ordinary character: overwrite or insert at the cursor; false when refused.
    bool enter(uint8_t code) {
        int first = index_, oldLength = length_;
        // At the end of the line typing always appends, whatever the mode. Only a growing line
        // meets the capacity check, so a full line of 255 can still be overwritten.
        if (insert_ || index_ == length_) {
            if (length_ == entryLineCapacity) {
                console_.platform.bell();
                return false;
            }
            std::copy_backward(codes_ + index_, codes_ + length_, codes_ + length_ + 1);
            ++length_;
        }
        codes_[index_] = code;
        redraw(first, oldLength, index_ + 1);
        return true;
    }

    // At index 0 there is nothing to the left, so the first character itself goes and the rest
    // moves up.
    void backspace() {
        if (index_ > 0) {
            int at = index_ - 1;
            place(at);
            erase(at, at + 1);
        } else if (length_ > 0) {
            erase(0, 1);
        }
    }

    // Stops are counted from the start of the line, not from the screen column: index 5 gets three
    // blanks, index 8 gets eight. Outside insert mode the blanks overwrite text. A refused blank
    // ends the loop, which in a full line might otherwise never reach a multiple of 8.
    void tab() {
        do {
            if (!enter(' ')) return;
        } while (index_ % 8 != 0);
    }

    // At the end of the line this lengthens it by a blank.
    void moveRight() {
        if (index_ < length_)
            place(index_ + 1);
        else
            enter(' ');
    }

    // Goes to the first character of the word at or before the cursor: in "ab, cd" index 4 passes
    // the blank and the comma, then the word, and gives 0.
    int wordLeft() const {
        int i = index_;
        while (i > 0 && !isWordCharacter(codes_[i - 1])) --i;
        while (i > 0 && isWordCharacter(codes_[i - 1])) --i;
        return i;
    }

    // Goes past the rest of the current word and the gap after it: in "ab, cd" index 0 gives 4.
    // Without a further word it gives length_.
    int wordRight() const {
        int i = index_;
        while (i < length_ && isWordCharacter(codes_[i])) ++i;
        while (i < length_ && !isWordCharacter(codes_[i])) ++i;
        return i;
    }

    // Removes the codes from `from` up to but not including `to`. An empty range does nothing,
    // which covers delete at the end of the line.
    void erase(int from, int to) {
        if (from >= to) return;
        int oldLength = length_;
        std::copy(codes_ + to, codes_ + length_, codes_ + from);
        length_ -= to - from;
        redraw(from, oldLength, from);
    }

    void toggleKeyLine() {
        screen_.keyLineOn = !screen_.keyLineOn;
        drawKeyLine(screen_);
    }

    // Screen cursor moves, as the line sees them: right by writing the
    // character under the cursor again, left by one cell across row ends.
    void stepRight() {
        // Only ever over the line's own cells; were it past them, a blank is
        // what the screen holds there, never a stale or foreign byte.
        writeChar(screen_, onScreen_ >= 0 && onScreen_ < length_ ? codes_[onScreen_] : uint8_t(' '));
        ++onScreen_;
    }
    void stepLeft() {
        if (screen_.cursorColumn > 1) {
            --screen_.cursorColumn;
        } else if (screen_.cursorRow > screen_.windowTop) {
            --screen_.cursorRow;
            screen_.cursorColumn = screen_.textColumns;
        }
        --onScreen_;
    }

    void place(int target) {
        while (onScreen_ < target) stepRight();
        while (onScreen_ > target) stepLeft();
        index_ = target;
    }

    // Rewrites the line from its first changed index, blanks the cells it no
    // longer covers, and puts the cursor at `cursor`.
    void redraw(int first, int oldLength, int cursor) {
        while (onScreen_ > first) stepLeft();
        while (onScreen_ < first) stepRight();
        for (; onScreen_ < length_; ++onScreen_) writeChar(screen_, codes_[onScreen_]);
        // After erase(1, 3) on five codes, length_ is 3 and oldLength 5, so cells 3 and 4 are
        // blanked here.
        for (; onScreen_ < oldLength; ++onScreen_) writeChar(screen_, ' ');
        while (onScreen_ > cursor) stepLeft();
        index_ = cursor;
    }

    Console& console_;
    ScreenState& screen_;
    // Only the first length_ codes count, and 0 <= index_ <= length_ <= entryLineCapacity holds
    // between keys.
    uint8_t codes_[entryLineCapacity]{};
    int length_ = 0;
    int index_ = 0;     // the cursor index
    // Differs from index_ only while place or redraw is at work; both leave the two equal.
    int onScreen_ = 0;  // the index at which the screen's text cursor stands
    bool insert_ = false;
};

// Control codes typed into the line are drawn as glyphs only while it is edited.
struct LineEntryScope {
    ScreenState& screen;
    explicit LineEntryScope(ScreenState& s) : screen(s) { screen.lineEntryActive = true; }
    // Runs on an exception too, so the flag does not outlast the entry.
    ~LineEntryScope() { screen.lineEntryActive = false; }
};

}  // namespace

std::string editLine(Console& console) {
    LineEntryScope scope(console.screen);
    return LineEditor(console).run();
}

}  // namespace kalmeron
