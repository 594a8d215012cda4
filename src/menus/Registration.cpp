#include "menus/Registration.h"

namespace Menus {

void registerMenusComponents(engine::Registry& /*registry*/) {}

}  // namespace Menus
