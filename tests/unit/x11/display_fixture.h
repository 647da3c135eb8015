#pragma once
// Tests of the X11 back end on a real X server (run under tests/e2e/with_xvfb.sh). Each test
// gets a fresh back end, and a second connection of its own that reads the back end's windows
// from outside and types and clicks through XTest. With no window manager on the test server,
// top-level windows stay where they are created.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/backend/backend_x11.h"

class DisplayTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  platform::x11::Session &S() { return backend->GetSession(); }

  // Runs the back end's loop for `ms`, or until done() holds; false if it never did.
  void Pump(int ms);
  bool PumpUntil(const std::function<bool()> &done, int ms = 5000);

  // Reading from outside, through the observer's own connection.
  Atom Intern(const char *name);
  std::string Bytes(Window w, const char *property);       // an 8-bit property's data
  std::vector<long> Longs(Window w, const char *property); // a 32-bit property's data
  std::string PropertyType(Window w, const char *property);
  std::string FetchName(Window w); // WM_NAME as XFetchName reads it
  std::vector<Window> Children(Window w);
  Window ControlNamed(Window parent, const std::string &name); // by _MSW_CONTROL_NAME
  Window TopLevelNamed(const std::string &name);
  XRectangle Geometry(Window w); // position on the root window, size
  bool Viewable(Window w);
  platform::Colour ScreenPixel(int x, int y);

  // Input through XTest.
  void MovePointer(int x, int y);
  void Click(int x, int y);
  void Button(bool down);
  void Key(const char *keysymName);
  void PressKeyCode(unsigned code);
  void Focus(Window w);

  std::unique_ptr<platform::x11::X11Backend> backend;
  Display *observer = nullptr;
};

// A form definition with nothing in it but its size, for tests to add controls to.
platform::FormDef EmptyForm();
platform::ControlDef LabelDef(std::string name, int left, int top, Text caption, bool autoSize);
platform::ControlDef PanelDef(std::string name, int left, int top, Text caption);
