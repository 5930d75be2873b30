// Validates glTF and GLB files with the Khronos glTF-Validator and prints,
// for each file, one line: the path, the counts of errors, warnings, infos
// and hints, then the errors and warnings themselves. Exits 1 when any file
// has an error or a warning, 2 when a file cannot be read.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

async function validate(file) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const report = await validator.validateBytes(bytes, {
    uri: path.basename(file),
    maxIssues: 0,
    // Files outside the asset are refused: the writer embeds everything.
    externalResourceFunction: (uri) => Promise.reject(new Error('external resource ' + uri)),
  });
  const issues = report.issues;
  const shown = issues.messages.filter((m) => m.severity <= 1);
  const lines = [`${file}: ${issues.numErrors} errors, ${issues.numWarnings} warnings, ` +
                 `${issues.numInfos} infos, ${issues.numHints} hints`];
  for (const m of shown) lines.push(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} ${m.pointer || ''}: ${m.message}`);
  if (process.env.KELVRML_GLTF_INFOS)
    for (const m of issues.messages.filter((m) => m.severity > 1)) lines.push(`  info ${m.code} ${m.pointer || ''}: ${m.message}`);
  console.log(lines.join('\n'));
  return issues.numErrors + issues.numWarnings === 0;
}

(async () => {
  let clean = true;
  for (const file of process.argv.slice(2)) {
    try {
      clean = (await validate(file)) && clean;
    } catch (error) {
      console.log(`${file}: cannot be validated: ${error}`);
      process.exitCode = 2;
      return;
    }
  }
  if (!clean) process.exitCode = 1;
})();
