// ZelScriptStackSlot: out of line so that the vtable has one home.
#include "Script/ZelScriptStackSlot.h"

namespace velmar
{

ZelScriptStackSlot::~ZelScriptStackSlot() = default;

} // namespace velmar
