#include "program_text/checker.h"
