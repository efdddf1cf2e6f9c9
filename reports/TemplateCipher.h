#pragma once

#include "platform/FileCipher.h"

// The cipher of report template files (".srt"). Templates are content the
// program ships and users pass between installations, not secrets: their key
// is the program's own, fixed when the program is built (the CMake cache
// variable QM_TEMPLATE_CIPHER_KEY), and never follows the tender files' key
// setting, so a site with its own tender key still reads every template.
FileCipher TemplateFileCipher();
