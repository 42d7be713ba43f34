// Two vptr faults for tests/fuzz/ubsan_probe_test.sh: one that the web engine's library causes
// when it tears down a JavaScript VM, and one in our own code.
#include <jsc/jsc.h>

#include <cstdio>
#include <memory>
#include <string_view>

namespace {

struct Shape {
  virtual ~Shape() = default;
  virtual int corners() const = 0;
};
// Of one size, so that only the vptr check can tell them apart.
struct Square : Shape {
  int corners() const override { return 4; }
  int area() const { return side * side; }
  int side = 2;
};
struct Circle : Shape {
  int corners() const override { return 0; }
  int radius = 1;
};

// The engine releases the VM's shared_ptr members through libstdc++'s release function, which
// this program (like every test program) holds an instrumented copy of.
int tear_down_an_engine_vm() {
  const auto own = std::make_shared<Circle>();
  JSCContext* context = jsc_context_new();
  JSCValue* value = jsc_context_evaluate(context, "6 * 7", -1);
  const int answer = jsc_value_to_int32(value);
  g_object_unref(value);
  g_object_unref(context);
  return answer == 42 && own->corners() == 0 ? 0 : 1;
}

// A circle taken for a square.
int take_a_circle_for_a_square(const Shape& shape) {
  return static_cast<const Square&>(shape).area();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view fault = argc > 1 ? argv[1] : "";
  if (fault == "engine") {
    return tear_down_an_engine_vm();
  }
  if (fault == "own") {
    const Circle circle;
    return take_a_circle_for_a_square(circle);
  }
  std::fputs("usage: ubsan_probe engine|own\n", stderr);
  return 2;
}
