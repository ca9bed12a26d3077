#include "about/About.h"

void About::ShowAbout() { }
