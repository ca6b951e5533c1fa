#include "host_fixture.h"
#include "os/process.h"
#include "platform/host/desktop/presenter.h"
#include "platform/paint/scene.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace quorbin::test {
namespace {

using desktop::bands_of;

std::int64_t area(const QRegion& region) {
    std::int64_t sum = 0;
    for (const QRect& rect : region)
        sum += std::int64_t(rect.width()) * rect.height();
    return sum;
}

struct Case {
    const char* name;
    QRegion region;
    qreal scale;
    size_t bands;
};

// The bands cover the region exactly, once, and none holds more pixels than asked, whatever the scale.
TEST(PresenterBands, CoverTheRegionOnceWithinTheirSize) {
    constexpr qreal most = 512 * 1024;
    QRegion two_strips = QRegion(0, 0, 1600, 30) + QRegion(0, 900, 1600, 100);
    const Case cases[] = {
        {"a whole window", QRegion(0, 0, 1600, 1000), 1, 13},
        {"a row that a key changed", QRegion(220, 410, 620, 18), 1, 1},
        {"a whole window at twice the density", QRegion(0, 0, 1600, 1000), 2, 50},
        {"a whole window at a fractional density", QRegion(0, 0, 1280, 800), 1.25, 13},
        {"two strips far apart", two_strips, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QRegion> bands = bands_of(c.region, c.scale, most);
        EXPECT_EQ(bands.size(), c.bands);
        QRegion joined;
        std::int64_t areas = 0;
        for (const QRegion& band : bands) {
            const QRect bounds = band.boundingRect();
            EXPECT_LE(bounds.width() * c.scale * bounds.height() * c.scale * 4, most);
            EXPECT_TRUE(joined.intersected(band).isEmpty());
            joined += band;
            areas += area(band);
        }
        EXPECT_EQ(joined, c.region);
        EXPECT_EQ(areas, area(c.region));
    }
}

// Rows that each hold more than a band's worth of pixels still go, one at a time.
TEST(PresenterBands, SendsRowsWiderThanABand) {
    const std::vector<QRegion> bands = bands_of(QRegion(0, 0, 100000, 3), 1, 1024);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[2], QRegion(0, 2, 100000, 1));
}

// A window resized within the store keeps it; one that outgrows it in either direction, or that needs a
// small part of it, has a store of its own size.
TEST(PresenterStore, IsKeptWhileItHoldsTheWindowWithLittleToSpare) {
    const struct {
        const char* name;
        QSize store, window;
        bool fits;
    } cases[] = {
        {"the same size", {1600, 1000}, {1600, 1000}, true},
        {"a smaller window", {1600, 1000}, {1000, 700}, true},
        {"wider", {1600, 1000}, {1601, 700}, false},
        {"taller", {1600, 1000}, {1000, 1001}, false},
        {"a quarter of the store", {1600, 1000}, {800, 500}, true},
        {"less than a quarter", {1600, 1000}, {800, 499}, false},
        {"no store yet", {}, {1600, 1000}, false},
        {"an empty window", {1600, 1000}, {0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktop::store_fits(c.store, c.window), c.fits);
    }
}

// A window's pixels shared with the server have the room of its screen while it is resized on it, unless it
// would use too little of that; a window larger than its screen has room of its own size.
TEST(PresenterSharedPixels, HaveTheRoomOfTheScreenUnlessTheWindowUsesTooLittleOfIt) {
    const struct {
        const char* name;
        QSize window, screen, room;
    } cases[] = {
        {"a window on a larger screen", {1200, 800}, {1600, 1000}, {1600, 1000}},
        {"a window that fills the screen", {1600, 1000}, {1600, 1000}, {1600, 1000}},
        {"a window wider than the screen", {2000, 600}, {1600, 1000}, {2000, 1000}},
        {"a small window", {400, 300}, {1600, 1000}, {400, 300}},
        {"no screen", {640, 480}, {}, {640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(desktop::room_for(c.window, c.screen), c.room);
    }
}

/// An X server of its own, so that no other program's window covers the pixels read back from a window
/// there; with or without the extension through which a program shares memory with it, as some servers are
/// started. DISPLAY names it while it runs.
class ServerOfItsOwn {
public:
    explicit ServerOfItsOwn(bool shares_memory) {
        // The shell tells the server's process id, so that it can be asked to go and clear its socket away.
        std::string command = "echo $$; exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp";
        if (!shares_memory)
            command += " -extension MIT-SHM";
        auto server = os::Child::spawn({.program = "sh", .arguments = {"-c", command}});
        if (!server)
            return;
        server_ = std::move(*server);
        std::string lines;
        const os::Deadline limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::ranges::count(lines, '\n') < 2 && !server_->status() && server_->advance(limit))
            lines += server_->take_out();
        const std::size_t first_end = lines.find('\n');
        if (first_end == std::string::npos)
            return;
        id_ = std::stoi(lines.substr(0, first_end));
        if (const std::size_t end = lines.find('\n', first_end + 1); end != std::string::npos)
            display_.emplace("DISPLAY", ":" + lines.substr(first_end + 1, end - first_end - 1));
    }
    ServerOfItsOwn(const ServerOfItsOwn&) = delete;
    ServerOfItsOwn& operator=(const ServerOfItsOwn&) = delete;
    ~ServerOfItsOwn() {
        if (!server_)
            return;
        // Until it is seen to have ended, the process is not reaped, and its id names no other.
        if (id_ > 0 && !server_->status())
            kill(id_, SIGTERM);
        (void)server_->wait(std::chrono::steady_clock::now() + std::chrono::seconds(30));
    }

    bool running() const { return display_.has_value(); }

private:
    std::optional<os::Child> server_;
    int id_ = 0;
    std::optional<ScopedVariable> display_;
};

// What a window shows after being made smaller and larger again within its store is what a window given that
// size at once shows: nothing is left of a frame at another size, at its edges nor where a box stood. On an
// X server, the pixels are shared with it, unless the server lacks the means; then they go in the request.
class PresenterWindowTest : public HostTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // Pixels are read back from the screen, where a window of a test run beside this one on a shared
        // display could stand over them.
        if (on_x_server()) {
            if (!server_.emplace(shares_pixels()).running())
                GTEST_SKIP() << "cannot start an X server";
            x_server_.emplace("QT_QPA_PLATFORM", "xcb");
        }
        start_host();
    }
    // The toolkit ends the program when its server goes first.
    void TearDown() override { host.reset(); }

    static std::string_view platform() { return GetParam(); }
    static bool on_x_server() { return platform() != "offscreen"; }
    static bool shares_pixels() { return platform() == "xcb"; }

    std::optional<ServerOfItsOwn> server_;
    std::optional<ScopedVariable> x_server_;

    struct Shown {
        QWindow window;
        Rasterizer rasterizer;
        desktop::Presenter presenter{window, rasterizer};
        Scene last;

        explicit Shown(QSize size) {
            window.setSurfaceType(QSurface::RasterSurface);
            window.resize(size);
            window.show();
        }
    };

    /// A background and boxes placed from the window's edges, so that each size paints them elsewhere.
    static Scene scene_at(QSize size) {
        const auto width = static_cast<float>(size.width());
        const auto height = static_cast<float>(size.height());
        Scene scene;
        scene.reset({width, height}, 1);
        scene.paint_quad({{{}, {width, height}}, colors::white});
        scene.paint_quad({{{width - 90, height - 70}, {80, 60}}, colors::blue, Corners::all(8)});
        scene.paint_quad({{{10, 10}, {width - 20, 24}}, colors::red.opacity(0.5F)});
        scene.paint_quad({{{width / 2, 40}, {30, height - 80}}, colors::green});
        return scene;
    }

    /// Presents the scene at `size` in `shown`, resized to it, and returns the window's pixels.
    QImage present_at(Shown& shown, QSize size) {
        shown.window.resize(size);
        EXPECT_TRUE(runs_until([&] { return shown.window.isExposed() && shown.window.size() == size; }));
        Scene scene = scene_at(size);
        EXPECT_TRUE(shown.presenter.present(scene, shown.last));
        shown.last = std::move(scene);
        return shown.window.screen()
            ->grabWindow(shown.window.winId())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_P(PresenterWindowTest, ShowsAfterEachNewSizeWhatAFreshWindowShows) {
    Shown resized({480, 360});
    present_at(resized, {480, 360});
    EXPECT_EQ(resized.presenter.shares_pixels(), shares_pixels());
    // Smaller and larger again within the store, then past it in width, and smaller than a quarter of it.
    for (const QSize size : {QSize(400, 300), QSize(300, 200), QSize(460, 340), QSize(520, 300),
                             QSize(200, 150), QSize(240, 180)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage shown = present_at(resized, size);
        Shown fresh(size);
        const QImage expected = present_at(fresh, size);
        ASSERT_EQ(shown.size(), size);
        ASSERT_EQ(expected.pixelColor(size.width() - 50, size.height() - 40), QColor(Qt::blue));
        EXPECT_EQ(shown, expected);
    }
}

TEST_P(PresenterWindowTest, UncoveredAtANewSizeBeforeItsFrameShowsThatFrameWhole) {
    // Larger than its store or its room, as a window maximized, and smaller.
    for (const QSize size : {QSize(700, 500), QSize(300, 200)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        Shown resized({480, 360});
        present_at(resized, {480, 360});
        resized.window.resize(size);
        ASSERT_TRUE(runs_until([&] { return resized.window.isExposed() && resized.window.size() == size; }));
        resized.presenter.restore(resized.last);
        const QImage shown = present_at(resized, size);
        Shown fresh(size);
        EXPECT_EQ(shown, present_at(fresh, size));
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, PresenterWindowTest,
                         testing::Values("offscreen", "xcb", "xcb_without_shared_memory"),
                         [](const auto& platform) { return std::string(platform.param); });

}  // namespace
}  // namespace quorbin::test
