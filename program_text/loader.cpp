#include "program_text/loader.h"
