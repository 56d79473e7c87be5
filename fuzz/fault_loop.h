#ifndef PV_FUZZ_FAULT_LOOP_H_
#define PV_FUZZ_FAULT_LOOP_H_

// The fault loop of the program tests: a complete run is repeated with the
// N-th file operation of one kind failing, for every N from 1 until the
// run no longer reaches an N-th operation, once failing that operation
// only and once failing it and every later one of its kind. Every run must
// either end in failure with a message to the run's reporter, or
// complete with the outputs of the run without faults; the inputs must
// stay byte for byte as they were and no file may stay open.
//
// Header only; used by the fault-loop tests of both programs.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/errors.h"
#include "support/platform.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"

namespace pv::fault_loop {

namespace fs = std::filesystem;
using testing::Bytes;

// The errors the platform maps, each on the operation it belongs to.
struct FaultKind {
  const char* name;
  FaultEnv::Op op;
  int code;
  size_t keep = 0;  // bytes a failing write still places
};
inline const std::vector<FaultKind>& FaultKinds() {
  static const std::vector<FaultKind> kinds = {
      {"access denied on open", FaultEnv::kOpen, kDosAccessDenied},
      {"access denied on create", FaultEnv::kCreate, kDosAccessDenied},
      {"I/O error on read", FaultEnv::kRead, kDosReadFault},
      {"disk full on write", FaultEnv::kWrite, kDosDiskFull},
      {"disk full after part of a write", FaultEnv::kWrite, kDosDiskFull, 10},
      {"seek error", FaultEnv::kSeek, kDosSeekError},
      {"size query failure", FaultEnv::kSize, kDosGeneralFailure},
  };
  return kinds;
}

inline std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}
// Keeps every message of a run in Messages().
struct MessageRecorder : Reporter {
  void Report(const Failure& failure) override { Messages().emplace_back(failure.message.view()); }
};

// A NEW output file without its creation time (header bytes 54 to 61),
// which differs from run to run.
inline Bytes WithoutStamp(Bytes b) {
  for (size_t i = 54; i < 62 && i < b.size(); i++) b[i] = 0;
  return b;
}

struct Program {
  std::string work;                  // the working directory of the run
  std::vector<std::string> inputs;   // files that must not change
  std::vector<std::string> outputs;  // files the run makes
  // Runs the program in-process over the Env and reporter of `options`;
  // true when it reports a complete run.
  std::function<bool(const Options& options)> run;
};

struct Tally {
  int runs = 0;
  int injected = 0;   // faults injected, all runs together
  int failed = 0;     // runs that ended in failure with a message
  int completed = 0;  // runs that completed with the right outputs
};

// Runs `program` under `env` after removing its outputs; returns the
// outcome's description when the run broke a rule, else "".
inline std::string RunOnce(const Program& program, FaultEnv& env,
                           const std::map<std::string, Bytes>& inputs,
                           const std::map<std::string, Bytes>* reference, bool* ok) {
  for (const std::string& o : program.outputs) fs::remove(o);
  Messages().clear();
  const fs::path old_dir = fs::current_path();
  fs::current_path(program.work);
  MessageRecorder recorder;
  Options options;
  options.env = &env;
  options.reporter = &recorder;
  Env* old_env = SetEnv(&env);  // what the program reads of the Env in force
  *ok = program.run(options);
  SetEnv(old_env);
  fs::current_path(old_dir);

  std::string broken;
  for (const auto& [path, bytes] : inputs) {
    if (testing::ReadFile(path) != bytes) broken += " input changed: " + path + ";";
  }
  if (env.OpenFiles() != 0) broken += " files left open;";
  if (*ok && !Messages().empty())
    broken += " complete run after message \"" + Messages()[0] + "\";";
  if (!*ok && Messages().empty()) broken += " failed without a message;";
  if (*ok && reference != nullptr) {
    for (const auto& [path, bytes] : *reference) {
      if (WithoutStamp(testing::ReadFile(path)) != bytes) broken += " wrong output: " + path + ";";
    }
  }
  return broken;
}

// The loop over every fault kind, both ways of failing and every N.
inline void RunFaultLoop(const char* title, const Program& program) {
  std::map<std::string, Bytes> inputs;
  for (const std::string& i : program.inputs) inputs[i] = testing::ReadFile(i);

  // The run without faults: its outputs and its operation counts.
  FaultEnv clean;
  bool ok = false;
  std::string broken = RunOnce(program, clean, inputs, nullptr, &ok);
  ASSERT_TRUE(ok && broken.empty()) << title << ": the run without faults:" << broken
                                    << (Messages().empty() ? "" : " " + Messages()[0]);
  std::map<std::string, Bytes> reference;
  for (const std::string& o : program.outputs) {
    if (fs::exists(o)) reference[o] = WithoutStamp(testing::ReadFile(o));
  }

  Tally total;
  for (const FaultKind& kind : FaultKinds()) {
    for (bool from_then_on : {false, true}) {
      Tally t;
      for (int n = 1; n <= 100000; n++) {
        FaultEnv env;
        if (from_then_on) {
          env.FailFrom(kind.op, n, kind.code, kind.keep);
        } else {
          env.FailNth(kind.op, n, kind.code, kind.keep);
        }
        broken = RunOnce(program, env, inputs, &reference, &ok);
        const int injected = env.Injected(kind.op);
        if (injected == 0) {
          // The run no longer reaches an n-th operation: the loop is done.
          EXPECT_TRUE(ok && broken.empty())
              << title << ", " << kind.name << ", beyond the last operation:" << broken;
          break;
        }
        t.runs++;
        t.injected += injected;
        (ok ? t.completed : t.failed)++;
        EXPECT_TRUE(broken.empty())
            << title << ", " << kind.name << (from_then_on ? ", failing from " : ", failing only ")
            << "operation " << n << ":" << broken;
      }
      std::printf(
          "[ fault    ] %s, %s %s: %d runs, %d faults injected, %d failed with a message, %d "
          "completed\n",
          title, kind.name, from_then_on ? "from then on" : "once", t.runs, t.injected, t.failed,
          t.completed);
      total.runs += t.runs;
      total.injected += t.injected;
      total.failed += t.failed;
      total.completed += t.completed;
    }
  }
  std::printf(
      "[ fault    ] %s in all: %d runs, %d faults injected, %d failed with a message, %d "
      "completed\n",
      title, total.runs, total.injected, total.failed, total.completed);
}

}  // namespace pv::fault_loop

#endif  // PV_FUZZ_FAULT_LOOP_H_
