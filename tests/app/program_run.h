#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

// What a run of the program left: its exit status (128 + the signal when one
// ended it, -1 when it could not be started) and its standard error.
struct ProgramRun {
  int status = -1;
  std::string errors;
};

// A run of the program going on: its pid (0 when it could not be started)
// and the file its standard error goes to.
struct StartedProgram {
  pid_t pid = 0;
  std::string error_path;
};

// Starts the program as a script would, with args[0] the program's path.
// environment holds "NAME=value" settings that replace or add to the
// inherited ones; of two settings of one name the later counts.
inline StartedProgram StartProgram(const std::vector<std::string>& args,
                                   const std::vector<std::string>& environment = {}) {
  const auto set_later = [&](const std::string& variable, std::size_t from) {
    const std::string name = variable.substr(0, variable.find('=') + 1);
    for (std::size_t i = from; i < environment.size(); ++i) {
      if (environment[i].starts_with(name)) return true;
    }
    return false;
  };
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!set_later(*e, 0)) variables.push_back(*e);
  }
  for (std::size_t i = 0; i < environment.size(); ++i) {
    if (!set_later(environment[i], i + 1)) variables.push_back(environment[i]);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  StartedProgram started;
  char error_path[] = "/tmp/venno-stderr-XXXXXX";
  const int error_file = ::mkstemp(error_path);
  if (error_file < 0) return started;
  started.error_path = error_path;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, error_file, STDERR_FILENO);
  if (posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    started.pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(error_file);
  return started;
}

// Waits for a started run to end.
inline ProgramRun WaitProgram(const StartedProgram& started) {
  ProgramRun run;
  if (started.pid != 0) {
    int status = 0;
    if (::waitpid(started.pid, &status, 0) == started.pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  if (started.error_path.empty()) return run;
  std::ifstream errors(started.error_path, std::ios::binary);
  run.errors.assign(std::istreambuf_iterator<char>(errors), {});
  ::unlink(started.error_path.c_str());
  return run;
}

// Runs the program as StartProgram starts it, and waits for it.
inline ProgramRun RunProgram(const std::vector<std::string>& args,
                             const std::vector<std::string>& environment = {}) {
  return WaitProgram(StartProgram(args, environment));
}
