/*
 * Drives a real window backend through SDL's event queue and checks the pixels it shows, the keys
 * it hands over and the way its waits end. The fixture's helpers push made-up SDL events, which
 * the backend meets at its next wait or key request, as it would real ones. Picture tests present
 * a screen, read the window back and compare it with the same cells drawn from the window's font
 * in a given blink phase. The last test puts a whole console on the window and follows a close
 * through to the data file on disk.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "console/console.hpp"
#include "console/errors.hpp"
#include "console/headless/headless.hpp"
#include "console/window/window_backend.hpp"
#include "testing/picture_check.hpp"
#include "testing/scratch_dir.hpp"

namespace console {
namespace {

using testing::everyCharacterScreen;
using testing::showsScreen;

// SDL's offscreen video: real windows and surfaces, no display needed.
class Window : public ::testing::Test {
protected:
    // SDL reads this variable when its video starts, so it has to be set before the first window
    // is made. The final 1 overrides a value already in the environment.
    static void SetUpTestSuite() { ::setenv("SDL_VIDEODRIVER", "offscreen", 1); }

    // The scale is given outright because the default of 0 picks one by the screen's size, and the
    // tests need known pixel positions.
    static WindowOptions options(int scale) {
        WindowOptions o;
        o.title = "window test";
        o.scale = scale;
        return o;
    }

    // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it. A
    // failed ASSERT leaves this helper but not the test that called it.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void pushKey(SDL_Scancode scancode, SDL_Keycode sym, std::uint16_t mod) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        push(event);
    }
    // SDL reports a typed character as a key press followed by its text, so tests call this after
    // pushKey for keys that give a character. The event holds a small fixed array, and a longer
    // string is cut to fit.
    static void pushText(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
        push(event);
    }
    static void pushClose(std::uint32_t windowId) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        push(event);
    }
};

TEST_F(Window, ShowsEveryCellAsItsGlyphInItsColours) {
    WindowBackend window(options(1));
    const ScreenModel screen = everyCharacterScreen();
    window.present(screen);
    const RgbImage shown = window.windowPixels();
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 400);
    EXPECT_TRUE(showsScreen(shown, 0, 0, 1, screen, window.font(), BlinkPhase{}));

    // A new screen replaces the old one whole.
    ScreenModel next;
    next.at(12, 40) = Cell{'X', makeAttribute(15, 4)};
    // The default-made screen gets a version past the first one's, so the two differ in version as
    // well as in cells.
    next.version = screen.version + 1;
    window.present(next);
    EXPECT_TRUE(showsScreen(window.windowPixels(), 0, 0, 1, next, window.font(), BlinkPhase{}));
}

// NO_COLOR takes the colours away as on a terminal: only black, grey and white are drawn, a light
// background is reverse video and bright text stays bright.
TEST_F(Window, NoColorShowsTheScreenInBlackGreyAndWhite) {
    ::setenv("NO_COLOR", "1", 1);
    // NO_COLOR is set only while the window is being constructed, so the checks below hold only if
    // the choice is made there and kept.
    WindowBackend window(options(1));
    ::unsetenv("NO_COLOR");
    EXPECT_TRUE(window.isMonochrome());
    ScreenModel screen = everyCharacterScreen();
    struct Case {
        int column;
        std::uint8_t attribute;
        std::uint32_t glyph, background;
    };
    // Backgrounds 1 and 4 must come out as black on grey whatever the foreground; on background 0,
    // foreground 14 becomes white and 1 becomes grey.
    const Case cases[] = {
        {1, makeAttribute(14, 1), 0x000000, 0xAAAAAA},
        {2, makeAttribute(14, 0), 0xFFFFFF, 0x000000},
        {3, makeAttribute(1, 0), 0xAAAAAA, 0x000000},
        {4, makeAttribute(7, 4), 0x000000, 0xAAAAAA},
    };
    for (const Case& c : cases) screen.at(25, c.column) = Cell{'X', c.attribute};
    screen.version += 1;
    window.present(screen);
    const RgbImage shown = window.windowPixels();
    int colouredPixels = 0;
    for (const std::uint32_t pixel : shown.pixels) {
        // Strays are counted rather than asserted one by one, so a wrong palette gives one failure
        // and not up to 256000.
        colouredPixels += pixel == 0x000000 || pixel == 0xAAAAAA || pixel == 0xFFFFFF ? 0 : 1;
    }
    EXPECT_EQ(colouredPixels, 0);
    const Glyph& x = window.font().glyphs['X'];
    for (const Case& c : cases) {
        for (int py = 0; py < 16; ++py) {
            for (int px = 0; px < 8; ++px) {
                // The top bit of a glyph row is its leftmost pixel.
                const bool set = (x[py] & (0x80 >> px)) != 0;
                // Screen rows and columns count from 1, pixels from 0: column 2 of row 25 starts
                // at x = 8, y = 384.
                const std::uint32_t got = shown.at((c.column - 1) * 8 + px, 24 * 16 + py);
                ASSERT_EQ(got, set ? c.glyph : c.background) << "column " << c.column << " pixel " << px << "," << py;
            }
        }
    }
}

TEST_F(Window, GrowsByWholeMultiplesWithEvenBorders) {
    WindowBackend window(options(2));
    const ScreenModel screen = everyCharacterScreen();
    window.present(screen);
    EXPECT_TRUE(showsScreen(window.windowPixels(), 0, 0, 2, screen, window.font(), BlinkPhase{}));

    SDL_SetWindowSize(SDL_GetWindowFromID(window.windowId()), 1400, 900);
    // No new present follows the resize, so the window has to lay out again the screen it already
    // holds, and this short wait gives it the chance.
    window.sleepMs(1);
    const RgbImage shown = window.windowPixels();
    ASSERT_EQ(shown.width, 1400);
    ASSERT_EQ(shown.height, 900);
    // At scale 2 the picture is 1280 x 800, which leaves (1400 - 1280) / 2 = 60 pixels at each
    // side and (900 - 800) / 2 = 50 above and below.
    EXPECT_TRUE(showsScreen(shown, 60, 50, 2, screen, window.font(), BlinkPhase{}));
    int borderPixels = 0;
    int blackBorderPixels = 0;
    for (int y = 0; y < 900; ++y) {
        for (int x = 0; x < 1400; ++x) {
            if (x >= 60 && x < 1340 && y >= 50 && y < 850) continue;
            ++borderPixels;
            blackBorderPixels += shown.at(x, y) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(blackBorderPixels, borderPixels);
}

TEST_F(Window, BlinkAndTheCursorGoOnWhileTheProgramWaits) {
    WindowBackend window(options(1));
    ScreenModel screen;
    // Adding 16 to the foreground makes the character blink. The cursor is put on a steady cell,
    // so the two blinks can be told apart.
    for (int column = 1; column <= 10; ++column) screen.at(5, column) = Cell{'*', makeAttribute(14 + 16, 1)};
    screen.at(7, 3) = Cell{'>', makeAttribute(10, 0)};
    screen.cursorVisible = true;
    screen.cursorRow = 7;
    screen.cursorColumn = 3;
    ++screen.version;
    window.present(screen);
    std::set<std::pair<bool, bool>> seen;
    // Two whole cycles of the characters' blink, looked at between short sleeps.
    for (int look = 0; look < 30 && seen.size() < 4; ++look) {
        // At most 30 looks of 35 ms, about a second in all; the loop stops early once all four
        // phases were seen.
        window.sleepMs(35);
        const BlinkPhase phase = window.shownPhase();
        ASSERT_TRUE(showsScreen(window.windowPixels(), 0, 0, 1, screen, window.font(), phase))
            << "phase " << phase.textShown << phase.cursorShown;
        // A set drops repeats, so its size is the number of different pairs of text and cursor
        // shown or hidden, four at most.
        seen.insert({phase.textShown, phase.cursorShown});
    }
    EXPECT_EQ(seen.size(), 4u) << "every phase of the blinking characters and the cursor was shown";
}

TEST_F(Window, KeysArriveWithTheirFlagsAndScanCodes) {
    WindowBackend window(options(1));
    EXPECT_FALSE(window.waitForKey(20));
    pushKey(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    pushText("A");
    pushKey(SDL_SCANCODE_F2, SDLK_F2, KMOD_LCTRL);
    pushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
    pushKey(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    pushText("x");
    ASSERT_TRUE(window.waitForKey(-1));
    // The key event carries the lower-case a, and the capital comes from the text event. 30 is the
    // PC scan code of the A key, as 45 below is that of X.
    KeyPress shiftA = characterKey('A', KeyFlags::LeftShift);
    shiftA.scanCode = 30;
    EXPECT_EQ(window.takeKey(), shiftA);
    EXPECT_EQ(window.takeKey(), extendedKey(ScanCode::F2, KeyFlags::Ctrl));
    EXPECT_EQ(window.takeKey(), characterKey(27));
    // Alt-x as from the terminal: x with Alt held, which the console reads as NUL and its code.
    KeyPress altX = characterKey('x', KeyFlags::Alt);
    altX.scanCode = 45;
    EXPECT_EQ(window.takeKey(), altX);
    // Six events went in but only four keys come out: a text event completes its key press and
    // must not count as a key of its own.
    EXPECT_EQ(window.takeKey(), std::nullopt);

    // Keys that come during a sleep stay for the program.
    pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);
    window.sleepMs(5);
    EXPECT_EQ(window.takeKey(), characterKey(13));
}

TEST_F(Window, ClosingTheWindowEndsTheProgramAtItsNextWait) {
    // A close event names one window while SDL_QUIT names none; each gets a fresh window and must
    // have the same effect.
    for (const bool quitEvent : {false, true}) {
        WindowBackend window(options(1));
        if (quitEvent) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            push(quit);
        } else {
            pushClose(window.windowId());
        }
        ScreenModel screen;
        ++screen.version;
        EXPECT_NO_THROW(window.present(screen)) << "drawing never ends the program";
        EXPECT_THROW(window.waitForKey(-1), ProgramExit);
        // Each call must throw again, so the closed state has to outlast the first ProgramExit.
        EXPECT_THROW(window.sleepMs(10), ProgramExit);
        EXPECT_THROW(window.takeKey(), ProgramExit);
    }
}

TEST_F(Window, ADeviceItWaitsOnWakesItAndClosingItEndsTheWait) {
    WindowBackend window(options(1));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::array<int, 1> device{fds[0]};
    EXPECT_FALSE(window.waitForReadable(device, 50)) << "nothing came";
    // The thread uses fds by reference and is joined before the pipe is closed.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        (void)(::write(fds[1], "x", 1) < 0);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(window.waitForReadable(device, 20000));
    // The byte is written after about 100 ms, so a wait near its 20 s limit would mean that the
    // pipe did not wake it. Ten seconds leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "not woken by the device";
    later.join();
    // The byte is taken out so that the pipe is no longer readable and only the close can end the
    // next wait.
    char byte = 0;
    (void)(::read(fds[0], &byte, 1) < 0);
    pushClose(window.windowId());
    EXPECT_THROW(window.waitForReadable(device, 20000), ProgramExit);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(Window, AConsoleOnTheWindowShowsWhatItPrintsAndEndsWhenItIsClosed) {
    ScratchDir dir("window-console");
    WindowBackend window(options(1));
    HeadlessBackend soundClock;
    RecordedSound sound{soundClock};
    CapturedPrinter printer;
    bool ended = false;
    {
        // The inner block destroys the console before the file is read back, while its window,
        // sound and printer, declared outside, still exist.
        Console con(Devices{window, sound, printer}, dir.path(), "");
        con.open("notes", 1, 4);
        con.field(1, {4});
        // The one field is four characters wide, as is the record, so "kept" fills it with no
        // padding.
        con.setField(1, 0, "kept");
        con.put(1, 1);
        con.color(14 + 16, 1);
        con.printAt(2, 3, "Blinking");
        con.color(7, 0);
        con.printAt(3, 3, "Steady");
        con.present();
        // The blinking text may be hidden at this moment, so the comparison uses the phase the
        // window reports.
        EXPECT_TRUE(showsScreen(window.windowPixels(), 0, 0, 1, con.screen(), window.font(), window.shownPhase()));
        pushClose(window.windowId());
        // Catching the exit inside the block lets the console be destroyed in the normal way
        // before the checks. If waitKey returned instead, ended would stay false.
        try {
            con.waitKey();
        } catch (const ProgramExit&) {
            ended = true;
        }
    }
    EXPECT_TRUE(ended);
    std::ifstream in(dir.path() / "notes");
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "kept");
}

}  // namespace
}  // namespace console
