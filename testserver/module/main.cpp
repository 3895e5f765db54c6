// VocilexTstSrv: the effect test server, started by D-Bus activation.
#include "testserver/module/tst_srv_module.h"

int main(int argc, char** argv) {
  vocilex::CVocilexTstSrvModule module;
  return module.Main(argc, argv);
}
