#pragma once
// The ATK object types behind Accessible: one for controls, one with the window interface for
// frames and dialogs. Only the accessibility room uses them.
#include <atk/atk.h>

#include <string>

namespace platform::accessibility {

class Accessible;

// A new object answering for `owner` (one reference, the caller's).
AtkObject *NewAtkObject(Accessible &owner, bool window);
// The owner is going: the object answers as defunct from now on.
void ForgetOwner(AtkObject *object);
// A one-off message for the user, as this ATK carries it.
void EmitAnnouncement(AtkObject *object, const std::string &text);

} // namespace platform::accessibility
