#pragma once
// The switches of VocilexServer: "Service", "RegServer" and "UnregServer", each after "/" or
// "-", in any case. The first argument that is one of them is carried out; without one the
// program runs as the service.

#include <string>
#include <vector>

namespace vocilex {

enum class ServiceCommand { kRun, kRegServer, kService, kUnregServer };

ServiceCommand ParseServiceCommandLine(const std::vector<std::string>& arguments);

}  // namespace vocilex
