/*
 * Checks the four on-screen buttons from layout to drawing. TouchPad_Enable lays them out on first
 * use, stylus messages set each button's pressed flag, and TouchPad_GetButtons, Input_ReadPad and
 * TouchPad_Draw take their results from those flags. A message carries only the position: whether
 * the stylus is down comes from the key state of VK_LBUTTON, so tests set that before sending one.
 * The drawing tests add a headless device and read pixels back.
 */
#include "pc/device/d3d.h"
#include "pc/device/d3dpresent.h"
#include "pc/platform/gl.h"
#include "pc/platform/hostopts.h"
#include "pc/platform/png.h"
#include "tests/input/input_fixture.h"

namespace input_test {
namespace {

// Turns the four flags into a list of indices in rising order, so one comparison covers both what
// is pressed and what isn't.
std::vector<int> PressedButtons() {
  uint8_t b[4];
  TouchPad_GetButtons(&b[0], &b[1], &b[2], &b[3]);
  std::vector<int> out;
  for (int i = 0; i < 4; ++i)
    if (b[i]) out.push_back(i);
  return out;
}

TEST_F(InputTest, LayoutAndQuads) {
  EXPECT_EQ(TouchPadLaidOut, 0);
  TouchPad_Enable(1);
  EXPECT_EQ(TouchPadLaidOut, 1);
  // Left, top, right, bottom. Buttons 0 to 2 are stacked in one column and button 3 is a tall
  // strip to their right, with narrow gaps between.
  const int rects[4][4] = {{490, 3, 568, 157}, {490, 161, 568, 317}, {490, 321, 568, 476}, {572, 3, 636, 476}};
  for (int i = 0; i < 4; ++i) {
    const TouchButton& b = TouchButtons[i];
    EXPECT_EQ(b.left, rects[i][0]);
    EXPECT_EQ(b.top, rects[i][1]);
    EXPECT_EQ(b.right, rects[i][2]);
    EXPECT_EQ(b.bottom, rects[i][3]);
    // Corners run from the top left to the right, down and back to the left. Positions are stored
    // with 12 fraction bits, so x = 490 is kept as 490 * 4096 = 2007040.
    const int corners[4][2] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(b.quad[v].x, corners[v][0] << 12);
      EXPECT_EQ(b.quad[v].y, corners[v][1] << 12);
      EXPECT_EQ(b.quad[v].z, 16);
      EXPECT_EQ(b.quad[v].w, 0x10000);
      EXPECT_EQ(b.quad[v].colour, 0x80808080u);
      EXPECT_EQ(b.quad[v].u, 0);
      EXPECT_EQ(b.quad[v].v, 0);
    }
  }
  // Turning on again does not lay out again.
  TouchButtons[2].pressed = 1;
  TouchPad_Enable(0);
  TouchPad_Enable(1);
  EXPECT_EQ(TouchButtons[2].pressed, 1);
}

TEST_F(InputTest, HitTestsAtEdgesAndGaps) {
  struct HitCase {
    int x, y;
    std::vector<int> pressed;
  };
  // The edges themselves don't count. Button 0 spans 490 to 568, so 491 and 567 hit while 490 and
  // 568 miss.
  const HitCase cases[] = {
      {490, 100, {}},  {491, 100, {0}}, {567, 100, {0}}, {568, 100, {}},  {500, 3, {}},    {500, 4, {0}},
      {500, 156, {0}}, {500, 157, {}},  {500, 159, {}},  {500, 162, {1}}, {500, 320, {}},  {500, 322, {2}},
      {500, 475, {2}}, {500, 476, {}},  {570, 240, {}},  {572, 240, {}},  {573, 240, {3}}, {635, 475, {3}},
      {636, 240, {}},  {100, 100, {}},
  };
  TouchPad_Enable(1);
  Keys_SetDown(VK_LBUTTON, true);
  // Nothing is cleared between cases: each message decides all four buttons afresh, so a miss
  // after a hit must leave the list empty.
  for (const HitCase& c : cases) {
    EXPECT_EQ(TouchPad_OnMouse(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, Pos(c.x, c.y)), 0);
    EXPECT_EQ(PressedButtons(), c.pressed) << c.x << "," << c.y;
  }
}

TEST_F(InputTest, SlidingBetweenButtons) {
  TouchPad_Enable(1);
  Keys_SetDown(VK_LBUTTON, true);
  TouchPad_OnMouse(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, Pos(520, 100));
  EXPECT_EQ(PressedButtons(), std::vector<int>{0});
  // At y = 200 the point has left button 0, which ends at 157, and lies in button 1, from 161 to
  // 317. One move both releases and presses.
  TouchPad_OnMouse(nullptr, WM_MOUSEMOVE, MK_LBUTTON, Pos(520, 200));
  EXPECT_EQ(PressedButtons(), std::vector<int>{1});
  TouchPad_OnMouse(nullptr, WM_MOUSEMOVE, MK_LBUTTON, Pos(600, 200));
  EXPECT_EQ(PressedButtons(), std::vector<int>{3});
  // Lifting the stylus releases, a double click presses again.
  Keys_SetDown(VK_LBUTTON, false);
  TouchPad_OnMouse(nullptr, WM_LBUTTONUP, 0, Pos(600, 200));
  EXPECT_EQ(PressedButtons(), std::vector<int>{});
  Keys_SetDown(VK_LBUTTON, true);
  TouchPad_OnMouse(nullptr, WM_LBUTTONDBLCLK, MK_LBUTTON, Pos(600, 200));
  EXPECT_EQ(PressedButtons(), std::vector<int>{3});
  // Hovering without a touch presses nothing.
  Keys_SetDown(VK_LBUTTON, false);
  TouchPad_OnMouse(nullptr, WM_MOUSEMOVE, 0, Pos(520, 100));
  EXPECT_EQ(PressedButtons(), std::vector<int>{});
}

TEST_F(InputTest, AHeldTouchStaysPressed) {
  // Someone else reads the key first and takes its pressed-since bit; the
  // button follows the down bit and does not flicker off.
  TouchPad_Enable(1);
  Keys_SetDown(VK_LBUTTON, true);
  // This read uses up the pressed-since bit, so the moves below see 0x8000 and no longer 0x8001.
  GetAsyncKeyState(VK_LBUTTON);
  for (int i = 0; i < 3; ++i) {
    TouchPad_OnMouse(nullptr, WM_MOUSEMOVE, MK_LBUTTON, Pos(520, 400 + i));
    EXPECT_EQ(PressedButtons(), std::vector<int>{2});
  }
}

TEST_F(InputTest, OffOrOtherMessagesChangeNothing) {
  // Lays the buttons out without switching them on, so the message below has valid rectangles and
  // is still turned down. A return of 1 means not taken, 0 means taken.
  TouchPad_Layout();
  Keys_SetDown(VK_LBUTTON, true);
  TouchButtons[1].pressed = 1;
  EXPECT_EQ(TouchPad_OnMouse(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, Pos(520, 100)), 1);
  EXPECT_EQ(PressedButtons(), std::vector<int>{1});
  TouchPad_Enable(1);
  EXPECT_EQ(TouchPad_OnMouse(nullptr, WM_RBUTTONDOWN, 0, Pos(520, 100)), 1);
  EXPECT_EQ(PressedButtons(), std::vector<int>{1});
  TouchPad_Clear();
  EXPECT_EQ(PressedButtons(), std::vector<int>{});
}

TEST_F(InputTest, WindowProcedureRoutesStylusMessages) {
  TouchPad_Enable(1);
  Keys_SetDown(VK_LBUTTON, true);
  // Compared at the end to show that none of these messages reached the default handler.
  int defs = Window_DefProcCount();
  EXPECT_EQ(App_WindowProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, Pos(600, 100)), 0);
  EXPECT_EQ(PressedButtons(), std::vector<int>{3});
  EXPECT_EQ(InputStylusState.down, 1);
  EXPECT_EQ(InputStylusState.x, 600);
  EXPECT_EQ(InputStylusState.y, 100);
  // The button reaches the pad word as its key code.
  Input_SetMode(0);
  // The reset bindings are needed here: button 3 is code 104, which the initial level map leaves
  // unbound.
  Input_InitKeyMap();
  Keys_SetDown(VK_LBUTTON, true);
  Input_ReadPad();
  EXPECT_EQ(PadWords[0], PADW_CROSS);  // SoftD jumps after a reset
  EXPECT_EQ(App_WindowProc(nullptr, WM_LBUTTONUP, 0, Pos(600, 100)), 0);
  EXPECT_EQ(InputStylusState.down, 0);
  // Even a middle double click counts as a stylus message and moves the recorded position.
  EXPECT_EQ(App_WindowProc(nullptr, WM_MBUTTONDBLCLK, 0, Pos(1, 2)), 0);
  EXPECT_EQ(InputStylusState.x, 1);
  EXPECT_EQ(Window_DefProcCount(), defs);
}

// A headless device for the drawing tests.
class TouchDrawTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    WinGl_ResetForTest();
    Present_ResetForTest();
    // The options are set before Win_SetupDisplay, which creates the device. If the assertion
    // after it fails, the test body doesn't run, so the tests can use dev without a check.
    Host_Options().headless = true;
    Host_Options().screenshot.clear();
    Win_SetupDisplay();
    ASSERT_NE(D3DDevice, nullptr);
    dev = D3DDevice;
  }
  // The graphics state goes first and the base fixture last, the reverse of SetUp.
  void TearDown() override {
    WinGl_ResetForTest();
    Present_ResetForTest();
    InputTest::TearDown();
  }
  void ClearFrame(uint32_t colour) {
    // Culling and the depth test are turned off so that neither can hide a button's quad, whatever
    // its corner order or depth.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, 0);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
  }
  // The frame has four bytes per pixel in rows of 640; the result is 0xRRGGBB without alpha. Pixel
  // (600, 240) starts at byte (240 * 640 + 600) * 4 = 616800. The caller keeps x and y inside the
  // frame.
  static uint32_t Pixel(const std::vector<uint8_t>& f, int x, int y) {
    const uint8_t* p = &f[(static_cast<size_t>(y) * 640 + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  IDirect3DDevice8* dev = nullptr;
};

TEST_F(TouchDrawTest, PresentDrawsThePressedButtonFromStylusMessages) {
  TouchPad_Enable(1);
  ClearFrame(0xFF202020u);
  // The stylus lands on button 0 and slides to button 3; the messages are
  // handled inside the presentation step.
  Keys_SetDown(VK_LBUTTON, true);
  // Posting only queues the messages; the buttons change when Present takes them from the queue,
  // before it draws.
  ASSERT_EQ(PostMessageW(MainWindow, WM_LBUTTONDOWN, MK_LBUTTON, Pos(520, 80)), 1);
  ASSERT_EQ(PostMessageW(MainWindow, WM_MOUSEMOVE, MK_LBUTTON, Pos(600, 240)), 1);
  GlLog_Clear();
  GlLog_Enable(true);
  dev->Present();
  GlLog_Enable(false);
  EXPECT_EQ(PressedButtons(), std::vector<int>{3});
  EXPECT_GE(GlLog_Count("glDrawArrays"), 1u);
  std::vector<uint8_t> f = Png_ReadFrame(640, 480);
  ASSERT_EQ(f.size(), 640u * 480u * 4u);
  // Each channel is 0x20 + 0x80 = 0xA0.
  EXPECT_EQ(Pixel(f, 600, 240), 0xA0A0A0u);  // grey 128 added to the frame
  EXPECT_EQ(Pixel(f, 573, 4), 0xA0A0A0u);
  EXPECT_EQ(Pixel(f, 520, 80), 0x202020u);   // button 0 released
  EXPECT_EQ(Pixel(f, 570, 240), 0x202020u);  // the gap
  EXPECT_EQ(Pixel(f, 300, 240), 0x202020u);
  std::string path = std::string(ZV2_BINARY_DIR) + "/touch_pressed.png";
  EXPECT_TRUE(Png_WriteRGBA(path, 640, 480, f.data()));
}

TEST_F(TouchDrawTest, NothingDrawnWhenReleasedOrOff) {
  TouchPad_Enable(1);
  GlLog_Clear();
  GlLog_Enable(true);
  TouchPad_Draw(dev);
  // Drawing may only be pending at this point, so it is flushed before the calls are counted;
  // otherwise a zero would prove nothing.
  dev->FlushIfPending();
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
  // First enabled with nothing pressed, then pressed but off, and last both. Only the last draws,
  // and it relies on the flag surviving the switch off and on.
  TouchButtons[1].pressed = 1;
  TouchPad_Enable(0);
  TouchPad_Draw(dev);
  dev->FlushIfPending();
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 0u);
  TouchPad_Enable(1);
  TouchPad_Draw(dev);
  dev->FlushIfPending();
  EXPECT_EQ(GlLog_Count("glDrawArrays"), 1u);
  GlLog_Enable(false);
  EXPECT_EQ(dev->blendEnabled, 1);
  EXPECT_EQ(dev->texture, nullptr);
  EXPECT_EQ(dev->vertexFormat, static_cast<uint32_t>(D3DFVF_TL_COLOUR));
}

// A stylus release may not arrive once the context is gone, so the loss itself has to clear the
// flags.
TEST_F(TouchDrawTest, ContextLossReleasesTheButtons) {
  TouchPad_Enable(1);
  TouchButtons[0].pressed = 1;
  PPC_OnContextLost();
  EXPECT_EQ(PressedButtons(), std::vector<int>{});
}

}  // namespace
}  // namespace input_test
