// VocilexServer: the per-user voice service.
#include "service/module/vocilex_service.h"

int main(int argc, char** argv) {
  vocilex::CVocilexService service;
  return service.Main(argc, argv);
}
