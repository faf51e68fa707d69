/*
 * Sends synthetic Qt events to a CBitmapBtn and compares its reported state and painted pixels
 * with bitmap resources. The tests share ActiveButton, whose Active() has to succeed before hover
 * is checked, since the button lights only while a window of the program is active. Enter, Move
 * and Leave go straight to the widget through sendEvent, so the outcome does not hang on where the
 * real pointer is. Hover is sticky state: it lasts from one event to the next, so the order of
 * calls inside a test matters.
 */
#include "ui/CBitmapBtn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/Rendering.h"
#include "ui/UiResources.h"

namespace zelbo::ui {
namespace {

using Picture = CBitmapBtn::Picture;

// The AutoPlay button's idle pictures: normal, hover, pressed, disabled.
constexpr int Bitmaps[] = {150, 151, 152, 164};

// A button in a shown window that has become the active one.
struct ActiveButton {
  QWidget window;
  // The three children are created in tab order, with the button in the middle, and the Tab test
  // relies on that. The window owns them and deletes them with itself.
  QLineEdit* before = new QLineEdit(&window);
  CBitmapBtn* button = new CBitmapBtn(&window);
  QLineEdit* after = new QLineEdit(&window);

  ActiveButton() {
    before->setGeometry(0, 0, 60, 20);
    button->setGeometry(0, 30, 90, 28);
    after->setGeometry(0, 70, 60, 20);
    button->SetBitmaps(Bitmaps[0], Bitmaps[1], Bitmaps[2], Bitmaps[3]);
    window.resize(120, 100);
    window.show();
    window.activateWindow();
  }
  // Runs the event loop until the window system has activated the window, and gives false on
  // timeout. Activation is asynchronous, so the constructor alone does not guarantee it.
  [[nodiscard]] bool Active() { return QTest::qWaitForWindowActive(&window); }
};

void Enter(QWidget* widget) {
  QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(widget, &event);
}

// `held` is the set of buttons down during the move. The event's own button stays NoButton because
// a move presses or releases nothing.
void Move(QWidget* widget, Qt::MouseButtons held) {
  QMouseEvent event(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &event);
}

TEST(BitmapBtn, ShowsOnePictureByStateFirstMatchWins) {
  struct Case { bool down; bool hover; bool enabled; Picture shown; };
  // Pressed beats hover and hover beats disabled: a button disabled while lit still shows Hover,
  // and one that is down and disabled shows Pressed.
  const Case cases[] = {
      {false, false, true, Picture::Normal},   {false, true, true, Picture::Hover},
      {true, false, true, Picture::Pressed},   {true, true, true, Picture::Pressed},
      {false, false, false, Picture::Disabled}, {false, true, false, Picture::Hover},
      {true, false, false, Picture::Pressed},
  };
  ActiveButton b;
  ASSERT_TRUE(b.Active());
  // If two of the four pictures were equal, the pixel check below could pass with the wrong one.
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) ASSERT_NE(b.button->PictureImage(Picture(i)), b.button->PictureImage(Picture(j)));

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "down " << c.down << " hover " << c.hover << " enabled " << c.enabled);
    // The button is enabled before Enter because a disabled one does not light. Only then is it
    // disabled, which leaves the hover in place.
    b.button->setEnabled(true);
    Leave(b.button);
    if (c.hover) Enter(b.button);
    ASSERT_EQ(b.button->Hover(), c.hover);
    b.button->setEnabled(c.enabled);
    b.button->setDown(c.down);

    EXPECT_EQ(b.button->CurrentPicture(), c.shown);
    // Picture's values serve as indexes into Bitmaps, so the two orders must agree: Disabled has
    // to lead to 164.
    const QImage expected = test::Rgb32(LoadBitmapResource(Bitmaps[int(c.shown)]));
    EXPECT_EQ(test::Rendered(*b.button), expected);
    b.button->setDown(false);
  }
}

TEST(BitmapBtn, LightsOnlyWhenActiveEnabledAndNotDragging) {
  {
    // Nothing of the program is active: a pointer over the button leaves it dark.
    CBitmapBtn button;
    button.SetBitmaps(Bitmaps[0], Bitmaps[1], Bitmaps[2], Bitmaps[3]);
    // This block has to run before ActiveButton exists, because that would give the program an
    // active window.
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    Enter(&button);
    Move(&button, Qt::NoButton);
    EXPECT_FALSE(button.Hover());
  }

  ActiveButton b;
  ASSERT_TRUE(b.Active());
  Move(b.button, Qt::LeftButton);
  EXPECT_FALSE(b.button->Hover()) << "a drag that began elsewhere";
  Move(b.button, Qt::NoButton);
  EXPECT_TRUE(b.button->Hover()) << "a plain move";
  Move(b.button, Qt::LeftButton);
  EXPECT_TRUE(b.button->Hover()) << "already lit stays lit while held";
  Leave(b.button);
  EXPECT_FALSE(b.button->Hover());
  Enter(b.button);
  EXPECT_TRUE(b.button->Hover());

  // The same four numbers are set again, so the lighting drops on the call itself, not on a change
  // of pictures. It also leaves the button dark for the disabled check that follows.
  b.button->SetBitmaps(Bitmaps[0], Bitmaps[1], Bitmaps[2], Bitmaps[3]);
  EXPECT_FALSE(b.button->Hover()) << "new pictures drop the lighting";

  b.button->setEnabled(false);
  Enter(b.button);
  Move(b.button, Qt::NoButton);
  EXPECT_FALSE(b.button->Hover()) << "disabled";
}

TEST(BitmapBtn, LosingFocusDropsTheLighting) {
  ActiveButton b;
  ASSERT_TRUE(b.Active());
  b.button->setFocus();
  ASSERT_TRUE(b.button->hasFocus());
  Enter(b.button);
  ASSERT_TRUE(b.button->Hover());
  // No Leave is sent, so the loss of focus alone has to clear the hover.
  b.after->setFocus();
  EXPECT_FALSE(b.button->Hover());
}

TEST(BitmapBtn, TabSkipsItAndThePointerIsAHand) {
  ActiveButton b;
  ASSERT_TRUE(b.Active());
  b.before->setFocus();
  QTest::keyClick(b.before, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), b.after);
  QTest::keyClick(b.after, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), b.before);
  EXPECT_EQ(b.button->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(b.button->autoDefault());
}

TEST(BitmapBtn, ClickShowsPressedThenSignals) {
  ActiveButton b;
  ASSERT_TRUE(b.Active());
  QSignalSpy clicked(b.button, &QPushButton::clicked);
  QTest::mousePress(b.button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(test::Rendered(*b.button), test::Rgb32(LoadBitmapResource(Bitmaps[int(Picture::Pressed)])));
  QTest::mouseRelease(b.button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(clicked.count(), 1);
}

}  // namespace
}  // namespace zelbo::ui
