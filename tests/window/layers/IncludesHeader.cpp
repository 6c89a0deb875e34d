// Compiled for one target's user with one header: whether that header is within its reach.
#include LAYER_HEADER
