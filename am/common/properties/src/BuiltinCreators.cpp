// The creators of the built-in value types, registered while the library is loaded.

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentPropertyCreator.h"

PersistentPropertyCreator<bool> g_sax_handler_bool;
PersistentPropertyCreator<long> g_sax_handler_integer;
// "long" is a second name of integer values; they are written back as "integer".
PersistentPropertyCreator<long> g_sax_handler_long("long");
PersistentPropertyCreator<unsigned long> g_sax_handler_unsigned;
PersistentPropertyCreator<float> g_sax_handler_float;
PersistentPropertyCreator<double> g_sax_handler_double;
PersistentPropertyCreator<std::string> g_sax_handler_string;
PersistentPropertyCreator<PersistentProperties> g_sax_handler_properties;
