// The proof of each program runs in workers, each taking every k-th class
// in order (see proof.h); what they found is put together and shown here.
#include "grading/class_proof.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>
#include <string>

#include "grading/playground_link.h"
#include "grading/replay_commands.h"
#include "grading/shown_text.h"
#include "grading/workers.h"
#include "platform/paths.h"

namespace dodar {

namespace {

/// How many workers share a proof: the classes of one program are dealt out
/// among them.
constexpr size_t kShares = 4;

/// The line on a terminal that tells how far a proof of more than a second
/// has come, counted by the workers as they run classes; nothing where
/// standard error is no terminal.
class ProgressLine {
 public:
  ProgressLine(Platform& platform, std::ostream& out, size_t jobs)
      : out_(out), start_(std::chrono::steady_clock::now()) {
    if (platform.standardErrorIsTerminal()) counts_ = platform.sharedCounters(jobs);
  }

  /// What the work of `job` tells how many classes it has run.
  std::function<void(uint64_t)> counter(size_t job) {
    if (!counts_) return {};
    return [this, job](uint64_t ran) { counts_->add(job, ran); };
  }

  /// What shows the line while the workers run `classes` classes in all.
  std::function<void()> shower(uint64_t classes) {
    if (!counts_) return {};
    return [this, classes] {
      if (std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
      const uint64_t ran = std::min(counts_->sum(), classes);
      const std::string line =
          "Proving: " + std::to_string(ran * 100 / std::max<uint64_t>(classes, 1)) + "% of " +
          std::to_string(classes) + " worlds run";
      out_ << '\r' << line << std::flush;
      shown_ = std::max(shown_, line.size());
    };
  }

  /// Takes the line off the terminal again.
  void rubOut() {
    if (shown_ > 0) out_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  }

 private:
  std::ostream& out_;
  std::chrono::steady_clock::time_point start_;
  std::unique_ptr<SharedCounters> counts_;
  size_t shown_ = 0;
};

/// The link that opens `file` on `world` in the playground installed beside
/// this dodar; nothing where there is none, or the program cannot be read
/// again, is no UTF-8 text (the page takes none) or makes a link longer than
/// the page's own Share makes.
std::optional<std::string> playgroundLinkOf(const std::string& file, const std::vector<int>& world,
                                            Platform& platform) {
  const std::optional<std::string> executable = platform.executablePath();
  if (!executable) return std::nullopt;
  const std::string page = installedPlaygroundPage(*executable);
  if (!platform.isSameExistingFile(page, page)) return std::nullopt;
  std::variant<std::string, IoFailure> text = platform.readFile(file);
  const std::string* program = std::get_if<std::string>(&text);
  if (program == nullptr || !isUtf8(*program)) return std::nullopt;
  const std::string link = playgroundLink(fileAddress(page), std::string(fileNamePart(file)),
                                          *program, "1\n" + worldText(world) + "\n");
  if (link.size() > kLongestPlaygroundLink) return std::nullopt;
  return link;
}

/// The lines of a proof that tell what it found.
void writeProof(const Proof& proof, const std::string& file, bool model,
                const ProofSettings& settings, Platform& platform, std::ostream& out) {
  if (proof.verdict != Verdict::kProved) {
    out << (proof.verdict == Verdict::kUnknown ? "unknown: " : "") << proof.what << '\n'
        << "  world:   " << worldText(proof.world) << '\n';
    if (proof.modelEnd) out << "  model:   " << *proof.modelEnd << '\n';
    out << "  program: " << proof.programEnd << '\n'
        << "  trace:   "
        << worldTraceCommand(file, proof.world, settings.maxCalls, platform.invokedAs())
               .value_or("none shown: the file name holds control characters; rename it to replay")
        << '\n';
    if (const std::optional<std::string> link = playgroundLinkOf(file, proof.world, platform)) {
      out << "  open:    " << *link << '\n';
    }
    return;
  }
  const uint64_t classes = worldClassCount(settings.cells);
  out << (model ? "equal to the model" : "ends without a run-time error")
      << " on every world of 1 to " << cellsText(static_cast<size_t>(settings.cells)) << " ("
      << classes << (classes == 1 ? " class" : " classes") << ", any rock numbers)\n";
  // What the same runs tell of the program: the most calls a world of
  // each size needs, and the statements no world runs.
  for (size_t size = 0; size < proof.busiest.size(); ++size) {
    out << "  most calls on " << cellsText(size + 1) << ": " << proof.busiest[size].calls
        << " (world: " << worldText(proof.busiest[size].world) << ")\n";
  }
  if (proof.idleLines.empty()) {
    out << "  every statement runs on some world\n";
    return;
  }
  out << "  never run on these worlds: " << (proof.idleLines.size() == 1 ? "line " : "lines ");
  for (size_t i = 0; i < proof.idleLines.size(); ++i) {
    out << (i == 0 ? "" : i + 1 == proof.idleLines.size() ? " and " : ", ") << proof.idleLines[i];
  }
  out << '\n';
}

}  // namespace

int proveClass(const std::vector<CompiledProgram>& programs, const RobotCode* model,
               const ProofSettings& settings, Platform& platform, std::ostream& out,
               std::ostream& diagnostics) {
  const size_t jobs = programs.size() * kShares;
  ProgressLine progress(platform, diagnostics, jobs);
  uint64_t classes = 0;
  for (const CompiledProgram& program : programs) {
    if (program.code) classes += worldClassCount(settings.cells);
  }
  const std::vector<std::unique_ptr<Spool>> shares = inWorkers(
      platform, jobs,
      [&](size_t job, const ByteSink& sink) {
        const std::optional<RobotCode>& code = programs[job / kShares].code;
        if (!code) return true;
        try {
          return sink(encodeProofShare(
              proveShare(*code, model, settings, job % kShares, kShares, progress.counter(job))));
        } catch (const std::bad_alloc&) {
          return false;
        }
      },
      progress.shower(classes));
  progress.rubOut();
  int status = 0;
  for (size_t p = 0; p < programs.size(); ++p) {
    const std::string& file = programs[p].file;
    out << printable(file) << ": ";
    if (!programs[p].code) {
      out << "does not compile\n" << printableLines(programs[p].reports);
      status = 1;
      continue;
    }
    std::vector<std::optional<ProofShare>> found;
    for (size_t s = 0; s < kShares; ++s) {
      const std::unique_ptr<Spool>& spool = shares[p * kShares + s];
      std::optional<ProofShare>& share = found.emplace_back();
      if (!spool) continue;
      std::string bytes;
      spool->rewind();
      for (int c = spool->get(); c != EOF; c = spool->get()) bytes += static_cast<char>(c);
      share = decodeProofShare(bytes);
    }
    const std::optional<Proof> proof = joinProofShares(*programs[p].code, settings, found);
    if (!proof) {
      out << "the proof stopped unexpectedly\n";
      status = 1;
      continue;
    }
    writeProof(*proof, file, model != nullptr, settings, platform, out);
    if (proof->verdict != Verdict::kProved) status = 1;
  }
  return status;
}

}  // namespace dodar
