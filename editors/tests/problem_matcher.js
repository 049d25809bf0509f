// Applies the "dodar" problem matcher of the VS Code extension to compiler
// output, as VS Code does for a two-pattern matcher whose last pattern loops:
// a header line followed by a matching line starts a problem, and every
// further matching line gives one more problem with the header's location.
// Usage: node problem_matcher.js PACKAGE_JSON OUTPUT_FILE; prints the problems
// as JSON, one [file, line, column, severity, message] per problem.
'use strict';
const fs = require('fs');

const [packagePath, outputPath] = process.argv.slice(2);
const manifest = JSON.parse(fs.readFileSync(packagePath, 'utf8'));
const matcher = manifest.contributes.problemMatchers.find((m) => m.name === 'dodar');
const [header, body] = matcher.pattern;
if (!body.loop || matcher.pattern.length !== 2) {
  throw new Error('expected a header pattern and one looping message pattern');
}
const headerRegexp = new RegExp(header.regexp);
const bodyRegexp = new RegExp(body.regexp);

const lines = fs.readFileSync(outputPath, 'utf8').split('\n');
const problems = [];
let location = null; // the header of the problems being collected
for (let i = 0; i < lines.length; i++) {
  if (location) {
    const message = bodyRegexp.exec(lines[i]);
    if (message) {
      problems.push([...location, message[body.message].trim()]);
      continue;
    }
    location = null;
  }
  const found = headerRegexp.exec(lines[i]);
  const first = found && i + 1 < lines.length && bodyRegexp.exec(lines[i + 1]);
  if (first) {
    location = [found[header.file], Number(found[header.line]), Number(found[header.column]), found[header.severity]];
    problems.push([...location, first[body.message].trim()]);
    i++;
  }
}
process.stdout.write(JSON.stringify(problems) + '\n');
