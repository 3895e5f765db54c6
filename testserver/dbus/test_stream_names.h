#pragma once
// Where the test server serves its one object (its bus name is kTestServerBusName).

namespace vocilex {

inline constexpr char kTestStreamObjectPath[] = "/TestStream";
inline constexpr char kTestStreamInterface[] = "org.vocilex.ITestStream";

}  // namespace vocilex
