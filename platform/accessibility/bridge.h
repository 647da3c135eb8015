#pragma once
// The program's accessibility tree on the AT-SPI 2 bus, through ATK and its bridge. The bridge
// runs on GLib's default main context, which the back end must fold into its own loop. One
// bridge per process, started at most once: ATK asks the toolkit for its root through
// class-wide hooks.
#include <memory>
#include <string>

#include "platform/accessibility/accessible.h"

namespace platform::accessibility {

class Bridge {
public:
  // Joins the accessibility bus when one is there to join; nullptr otherwise, at once and
  // without a word. The root is named `applicationName`.
  static std::unique_ptr<Bridge> Start(const std::string &applicationName);
  ~Bridge();
  Bridge(const Bridge &) = delete;
  Bridge &operator=(const Bridge &) = delete;

  // The application: frames and dialogs are its children.
  Accessible &Root() { return root_; }
  // The application is leaving: clients hear nothing more from it (its objects going one by
  // one would reach them after the process is gone; Orca 48 then takes new objects that happen
  // to reuse the old ones' memory for dead).
  void Leave();

private:
  class ApplicationNode final : public Node {
  public:
    explicit ApplicationNode(std::string name) : name_(std::move(name)) {}
    Description Describe() const override { return {Role::Application, name_, {}}; }
    std::optional<Extents> ScreenExtents() const override { return std::nullopt; }

  private:
    std::string name_;
  };

  explicit Bridge(const std::string &applicationName);

  ApplicationNode application_;
  Accessible root_;
};

} // namespace platform::accessibility
