#include "program_text/text_file.h"
