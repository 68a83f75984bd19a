// The toolkit layer: colours, y-up geometry, the main queue, mouse events with click counts.
#include "platform/ui/main_queue.h"
#include "platform/ui/ns_color.h"
#include "platform/ui/text_value.h"
#include "platform/ui/view.h"
#include "platform/ui/y_up.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The low three bytes are red, green and blue, and alpha comes only from the second argument.
// 0x0C41B9 gives 12, 65 and 185, and the top byte of 0xFFFFFFFF has no effect.
TEST(NSColorRgb, SplitsTheIntegerIntoChannelsOf255ths) {
    struct Case {
        unsigned value;
        float alpha;
        int r, g, b;
    };
    for (const Case& c : {Case{0x161616, 1.0f, 22, 22, 22}, Case{0xFF0000, 1.0f, 255, 0, 0},
                          Case{0x0C41B9, 0.5f, 0x0C, 0x41, 0xB9}, Case{0xFFFFFFFF, 1.0f, 255, 255, 255}}) {
        const QColor colour = NSColor::rgb(c.value, c.alpha);
        EXPECT_EQ(colour.red(), c.r) << std::hex << c.value;
        EXPECT_EQ(colour.green(), c.g) << std::hex << c.value;
        EXPECT_EQ(colour.blue(), c.b) << std::hex << c.value;
        EXPECT_NEAR(colour.alphaF(), c.alpha, 1e-4);  // QColor keeps 16 bits a channel
    }
    // Checks the exact division by 255: 0x16 is 22, so the channel is 22/255, or about 0.086.
    EXPECT_FLOAT_EQ(NSColor::rgb(0x161616, 1.0f).redF(), 22.0f / 255.0f);
}

TEST(YUp, ConvertsBothWaysForAViewOfAGivenHeight) {
    // The new top is the height minus the bottom edge minus the rectangle's own height: 100 - 0 -
    // 20 = 80. Applying the same conversion twice returns the original, so one function serves
    // both directions. A point has no height to subtract, so y = 0 becomes 40.
    EXPECT_EQ(ui::yUp(QRectF(10, 0, 30, 20), 100), QRectF(10, 80, 30, 20));
    EXPECT_EQ(ui::yUp(ui::yUp(QRectF(1, 2, 3, 4), 50), 50), QRectF(1, 2, 3, 4));
    EXPECT_EQ(ui::yUp(QPointF(5, 0), 40), QPointF(5, 40));
}

class FlippedView : public ui::View {
public:
    using ui::View::View;
    bool isFlipped() const override { return true; }
};

TEST(ViewFrame, SubviewsOfUnflippedViewsArePlacedFromTheBottom) {
    ui::View unflipped;
    unflipped.resize(200, 100);
    auto* child = new QWidget(&unflipped);
    // The same frame is given to both parents. In the unflipped one it sits on the bottom edge, at
    // Qt's y = 80, and reading the frame back undoes the conversion. In the flipped one y stays 0,
    // at the top.
    ui::setFrame(child, QRectF(10, 0, 50, 20));
    EXPECT_EQ(child->geometry(), QRect(10, 80, 50, 20));
    EXPECT_EQ(ui::frame(child), QRectF(10, 0, 50, 20));

    FlippedView flipped;
    flipped.resize(200, 100);
    auto* other = new QWidget(&flipped);
    ui::setFrame(other, QRectF(10, 0, 50, 20));
    EXPECT_EQ(other->geometry(), QRect(10, 0, 50, 20));
}

TEST(TextValue, ReadsOnlyAWholeFiniteNumberInTheCLocale) {
    QLineEdit field;
    // Spaces around the number are accepted, but the rest must be a number to its last character:
    // "3.5K", "1,5" and "1e" give no value at all, not a leading part. Text that parses to
    // something not finite, such as "inf" or the overflowing "1e400", is refused as well.
    const std::vector<std::pair<QString, std::optional<double>>> cases = {
        {"250", 250.0},
        {" -1.25 ", -1.25},
        {"  2 ", 2.0},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e2", 100.0},
        {"-2.5E-1", -0.25},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"3.5K", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5.2", std::nullopt},
        {"0x10", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"1e400", std::nullopt},
        {"e5", std::nullopt},
        {"- 1", std::nullopt},
        {"1e", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        field.setText(text);
        EXPECT_EQ(ui::doubleValue(field), value) << '"' << text.toStdString() << '"';
    }
    // A typed minus zero is plain zero: shown and written as 0, never "-0".
    field.setText("-0");
    // Minus zero compares equal to zero, so an ordinary comparison would miss it; only the sign
    // bit tells them apart.
    ASSERT_TRUE(ui::doubleValue(field));
    EXPECT_FALSE(std::signbit(*ui::doubleValue(field)));
}

TEST(MainQueue, WorkFromABackgroundThreadRunsInOrderOnTheMainThread) {
    std::vector<int> seen;
    std::vector<bool> onMain;
    const auto mainThread = std::this_thread::get_id();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            ui::dispatchToMainQueue([&, i] {
                // The vectors are captured by reference and changed without a lock. That holds
                // because the blocks run on the main thread, after the worker has been joined and
                // while the vectors still exist.
                seen.push_back(i);
                onMain.push_back(std::this_thread::get_id() == mainThread);
            });
    });
    worker.join();
    EXPECT_TRUE(seen.empty());  // nothing runs before the main thread turns its queue
    ui::drainMainQueue();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen[i], i);
        EXPECT_TRUE(onMain[i]);
    }
}

// Records the mouse events it receives, with click counts and the event type seen during dispatch.
class RecordingView : public ui::View {
public:
    using ui::View::View;
    // Keeps both the event's own type and the global current type, so a test can check that the
    // two agree while the handler runs.
    struct Record {
        ui::EventType type;
        int clickCount;
        ui::EventType current;
        QPointF location;
    };
    std::vector<Record> records;

    void mouseDown(const ui::MouseEvent& e) override { record(e); }
    void mouseDragged(const ui::MouseEvent& e) override { record(e); }
    void mouseUp(const ui::MouseEvent& e) override { record(e); }

private:
    void record(const ui::MouseEvent& e) {
        records.push_back({e.type, e.clickCount, ui::currentEventType(), e.locationInView});
    }
};

class ViewEvents : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(200, 100);
        // The parent widget owns the view, so the fixture keeps a plain pointer and never deletes
        // it.
        view = new RecordingView(&host);
        view->setGeometry(0, 0, 200, 100);
        host.show();
        // Waits until the window is really on screen before any test sends mouse events to it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    QWidget host;
    RecordingView* view = nullptr;
};

TEST_F(ViewEvents, ADoubleClickArrivesAsTwoPairedDownsAndUps) {
    QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(50, 30));
    ASSERT_EQ(view->records.size(), 4u);
    const ui::EventType types[] = {ui::leftMouseDown, ui::leftMouseUp, ui::leftMouseDown, ui::leftMouseUp};
    // The click count belongs to the whole press and release pair: the first pair carries 1 and
    // the second 2, so the second release also reports 2.
    const int counts[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(view->records[i].type, types[i]) << i;
        EXPECT_EQ(view->records[i].current, types[i]) << i;
        EXPECT_EQ(view->records[i].clickCount, counts[i]) << i;
    }
    // The current type is set only during dispatch and must be back to none afterwards.
    EXPECT_EQ(ui::currentEventType(), ui::noEvent);
}

TEST_F(ViewEvents, LocationsAreYUpInAnUnflippedView) {
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(50, 30));
    QTest::mouseMove(view, QPoint(60, 40));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(60, 40));
    ASSERT_EQ(view->records.size(), 3u);
    // Qt's y runs downwards in a view 100 high, so the press at 30 arrives as 100 - 30 = 70, and
    // the move to 40 as 60.
    EXPECT_EQ(view->records[0].location, QPointF(50, 70));
    EXPECT_EQ(view->records[1].type, ui::leftMouseDragged);
    EXPECT_EQ(view->records[1].location, QPointF(60, 60));
    EXPECT_EQ(view->records[2].type, ui::leftMouseUp);
}

}  // namespace
