#pragma once

// Loads the English string table (plural forms of counted messages) and
// installs it on the running application. False when it cannot be loaded.
bool installStringTable();
