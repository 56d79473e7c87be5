/*
 * Derives all paths of a run from the command line and opens the run in an order that leaves the
 * outputs untouched until every check has passed. OpenPv150Run stores the paths in the run first,
 * and each later step takes them from there. The steps that open a file turn an error code into a
 * null pointer, while OutputOverInput only returns the clashing path and leaves the report to its
 * caller.
 */
#include "pv150/run_files.h"

#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"

namespace pv {

Pv150Files Pv150FilesOf(const CommandLine& cl, Env* env) {
  Pv150Files files;
  // Comes first, because the definition path and the data path of the structure are both built
  // from this name.
  files.structure_name = StructureName(cl);
  files.structure_definition = DefinitionPath(cl, files.structure_name.view());
  files.structure = StructureDataPath(env, files.structure_name);
  files.definition = DefinitionPath(cl, "PV150");
  files.input = InputPath(cl);
  files.outputs[0] = LineOutputPath(cl);
  files.outputs[1] = UnmatchedPath(cl);
  return files;
}

std::unique_ptr<RecordFile> OpenPv150Input(const Pv150Files& files, const Options& options,
                                           WriteBehindGroup* write_behind) {
  // Block reads are switched on in a copy, so the caller's options stay as they are for the other
  // files.
  Options blocks = options;
  blocks.block_io = true;
  std::unique_ptr<RecordFile> input =
      RecordFile::Open('R', files.definition, files.input, blocks, write_behind);
  if (input->ErrorCode() != 0) return nullptr;
  return input;
}

PStr OutputOverInput(const Pv150Files& files, const Options& options) {
  const PStr outputs[2] = {WithDataExtension(files.outputs[0]),
                           WithDataExtension(files.outputs[1])};
  // The definitions are read too: an output that is one of them (a link,
  // another letter case) would empty it.
  const PStr inputs[5] = {WithDataExtension(files.input), files.structure,
                          PStr(WithDefaultExtension(files.structure_definition.view(), ".RDF")),
                          PStr(WithDefaultExtension(files.definition.view(), ".RDF")), outputs[0]};
  for (int i = 0; i < 2; i++) {
    // Output 0 is compared with the first four inputs, output 1 also with the fifth, which is
    // output 0. So the two outputs are compared once, and output 0 never with itself: a file left
    // from an earlier run would match itself and stop the run.
    for (int k = 0; k < 4 + i; k++) {
      if (SameExistingFile(options.env, outputs[i], inputs[k])) return outputs[i];
    }
  }
  return PStr();
}

PStr OutputIsInputMessage(const PStr& path) {
  return path + KamenickyText(": výstupní soubor je totožný se vstupním souborem");
}

std::unique_ptr<RecordFile> PreparePv150Output(const Pv150Files& files, int output,
                                               const Options& options,
                                               WriteBehindGroup* write_behind) {
  Options blocks = options;
  blocks.block_io = true;
  std::unique_ptr<RecordFile> file =
      RecordFile::PrepareNew(files.definition, files.outputs[output], blocks, write_behind);
  if (file->ErrorCode() != 0) return nullptr;
  return file;
}

bool OpenPv150Run(const CommandLine& cl, const Options& options, WriteBehindGroup* write_behind,
                  Pv150Run* run) {
  run->files = Pv150FilesOf(cl, options.env);
  const Pv150Files& files = run->files;
  // No list for refused records is passed, so the first refused posting ends the run here, before
  // the input is opened.
  if (!LoadStructure(files.structure_definition, files.structure, &run->ranges, options)) {
    return false;
  }
  run->input = OpenPv150Input(files, options, write_behind);
  if (run->input == nullptr) return false;
  // An output that is the input or the other output would be emptied
  // under the run.
  const PStr clash = OutputOverInput(files, options);
  // This has to come before the outputs are prepared. The clash has not been reported yet, so the
  // failure is made here, with the path both in the message and on its own.
  if (!clash.empty()) {
    Failure failure;
    failure.message = OutputIsInputMessage(clash);
    failure.path = clash;
    ReportFailure(options, failure);
    return false;
  }
  for (int i = 0; i < 2; i++) {
    // If the second output fails, the first stays in the run, prepared but not emptied.
    run->outputs[i] = PreparePv150Output(files, i, options, write_behind);
    if (run->outputs[i] == nullptr) return false;
  }
  return true;
}

}  // namespace pv
