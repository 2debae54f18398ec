// The system's control classes and the dialog class, registered once when USER starts.
#include "user/control_state.h"
#include "user/user.h"

namespace win16::user {

void RegisterControlClasses() {
    RegisterButtonClass();
    RegisterEditClass();
    RegisterStaticClass();
    RegisterListBoxClass();
    RegisterDialogClass();
}

}  // namespace win16::user
