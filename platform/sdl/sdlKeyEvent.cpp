#include "platform/sdl/sdlKeyEvent.h"

namespace kalmeron {

namespace {

// SDL's scancodes are the USB usages; these are the ones the keyboard names.
static_assert(usbKey::a == SDL_SCANCODE_A && usbKey::q == SDL_SCANCODE_Q && usbKey::z == SDL_SCANCODE_Z);
static_assert(usbKey::digit1 == SDL_SCANCODE_1 && usbKey::digit0 == SDL_SCANCODE_0);
static_assert(usbKey::enter == SDL_SCANCODE_RETURN && usbKey::space == SDL_SCANCODE_SPACE);
static_assert(usbKey::grave == SDL_SCANCODE_GRAVE && usbKey::capsLock == SDL_SCANCODE_CAPSLOCK);
static_assert(usbKey::f1 == SDL_SCANCODE_F1 && usbKey::f12 == SDL_SCANCODE_F12);
static_assert(usbKey::printScreen == SDL_SCANCODE_PRINTSCREEN && usbKey::pause == SDL_SCANCODE_PAUSE);
static_assert(usbKey::insert == SDL_SCANCODE_INSERT && usbKey::up == SDL_SCANCODE_UP);
static_assert(usbKey::numLock == SDL_SCANCODE_NUMLOCKCLEAR && usbKey::keypadEnter == SDL_SCANCODE_KP_ENTER);
static_assert(usbKey::keypad1 == SDL_SCANCODE_KP_1 && usbKey::keypad0 == SDL_SCANCODE_KP_0);
static_assert(usbKey::keypadPeriod == SDL_SCANCODE_KP_PERIOD && usbKey::application == SDL_SCANCODE_APPLICATION);
static_assert(usbKey::sysReq == SDL_SCANCODE_SYSREQ && usbKey::leftCtrl == SDL_SCANCODE_LCTRL);
static_assert(usbKey::rightAlt == SDL_SCANCODE_RALT && usbKey::rightGui == SDL_SCANCODE_RGUI);

uint16_t usageOf(const SDL_Keysym& key) {
    // A Pause the layout names but SDL has no scancode for (Ctrl+Break on
    // some keyboards) is the Pause key still.
    if (key.sym == SDLK_PAUSE) return usbKey::pause;
    // AltGr, where SDL tells it apart, is the right Alt key.
    if (key.scancode == SDL_SCANCODE_MODE) return usbKey::rightAlt;
    // SDL's own numbers above the keyboard page (media keys) are no PC key.
    return key.scancode < usbKey::count ? uint16_t(key.scancode) : usbKey::unknown;
}

char32_t labelOf(const SDL_Keysym& key) {
    if (key.sym & SDLK_SCANCODE_MASK || key.sym < 32 || key.sym == 127) return 0;
    return char32_t(key.sym);
}

uint16_t heldOf(Uint16 mod) {
    constexpr struct { Uint16 sdl; uint16_t held; } bits[] = {
        {KMOD_LSHIFT, keyHeld::leftShift}, {KMOD_RSHIFT, keyHeld::rightShift}, {KMOD_LCTRL, keyHeld::leftCtrl},
        {KMOD_RCTRL, keyHeld::rightCtrl},  {KMOD_LALT, keyHeld::leftAlt},      {KMOD_RALT, keyHeld::rightAlt},
        {KMOD_MODE, keyHeld::altGraph},    {KMOD_NUM, keyHeld::numLock},       {KMOD_CAPS, keyHeld::capsLock},
    };
    uint16_t held = 0;
    for (auto bit : bits)
        if (mod & bit.sdl) held |= bit.held;
    return held;
}

}  // namespace

std::optional<KeyEvent> keyEventOf(const SDL_Event& event) {
    KeyEvent key;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key.kind = event.type == SDL_KEYUP ? KeyEvent::Kind::release : KeyEvent::Kind::press;
        key.repeat = event.key.repeat != 0;
        key.scancode = usageOf(event.key.keysym);
        key.label = labelOf(event.key.keysym);
        key.held = heldOf(event.key.keysym.mod);
        return key;
    case SDL_TEXTINPUT:
        key.kind = KeyEvent::Kind::text;
        key.text = event.text.text;
        return key;
    default:
        return std::nullopt;
    }
}

}  // namespace kalmeron
