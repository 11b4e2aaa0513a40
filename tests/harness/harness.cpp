namespace { [[maybe_unused]] int harness_stub; }
