#pragma once
// One object of the tree assistive technology reads, over a Node of the back end. Children
// join their parent as they are made and leave it as they go; the parent tells clients both.
// A client may hold the underlying object longer than we do: it then answers as gone.
#include <string>
#include <vector>

#include "platform/accessibility/accessible_node.h"

typedef struct _AtkObject AtkObject;

namespace platform::accessibility {

class Accessible {
public:
  // `parent` nullptr: the application's root. Frames and dialogs are windows to clients.
  Accessible(Node &node, Accessible *parent);
  ~Accessible();
  Accessible(const Accessible &) = delete;
  Accessible &operator=(const Accessible &) = delete;

  // Tells clients of a new name, when the node's name differs from the one they were given.
  // Free for a node whose name no client has asked for: names may change every tick.
  void CheckName();
  // Each child's CheckName.
  void CheckChildNames();
  // Something happened that the user should hear once (window objects).
  void Announce(const std::string &text);
  // Whether its window is mapped: clients hear SHOWING and VISIBLE change, for it and for
  // everything it holds.
  void SetShown(bool shown);
  // Windows: whether it has the keyboard focus. Clients hear it as activation only while the
  // window shows, as a toolkit's windows do.
  void SetActive(bool active);
  // The root: tells clients again which window is active and which of its children has the
  // focus, for clients that were not heard to listen when that came about.
  void RepeatActivation();
  // Windows: the focus goes to the next (or previous) child that takes it, left to right and
  // round. Until then the first such child has it from the window's first activation.
  void MoveFocus(bool backwards);

  // For the ATK glue.
  AtkObject *Object() const { return object_; }
  Node &GetNode() const { return node_; }
  const std::vector<Accessible *> &Children() const { return children_; }
  Accessible *Parent() const { return parent_; }
  const char *GivenName(); // the node's name now, kept until the next ask
  bool Active() const { return focused_ && shown_; }
  bool Shown() const { return shown_; }
  // Whether it is the focused child of an active window.
  bool Focused() const;

private:
  void ActivationChanged();
  void Focus(Accessible *child);
  // The children that take the focus (push buttons), left to right.
  std::vector<Accessible *> FocusOrder() const;

  Node &node_;
  Accessible *parent_;
  std::vector<Accessible *> children_;
  AtkObject *object_;
  std::string given_;
  bool nameGiven_ = false;
  bool shown_ = false;
  bool focused_ = false; // the window has the input focus
  Accessible *focusedChild_ = nullptr;
};

} // namespace platform::accessibility
