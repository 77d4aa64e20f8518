/*
 * SWAP_IN and SWAP_OUT ignore their pointer and change no bytes.
 */
#include "common/filesystem/MFilePart.h"

void MFilePart::SWAP_IN(unsigned char*) {}

void MFilePart::SWAP_OUT(unsigned char*) {}
