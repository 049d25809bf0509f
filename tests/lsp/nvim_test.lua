-- Neovim's built-in LSP client on dodar --lsp, run by nvim_test.py:
--   DODAR=build/dodar KOG=prog.kog RESULT=result.json nvim --headless --clean -c 'luafile nvim_test.lua'
-- Opens KOG, attaches the server, and writes to RESULT what Neovim saw:
-- its diagnostics, where go to definition lands, the text after a rename
-- and the refusals of two others, the completion after `call`, and the
-- diagnostics after those edits. Written for Neovim 0.7 (Debian 12) and later.
local result = { log = {} }
local function log(text) table.insert(result.log, text) end

local function finish()
  vim.fn.writefile({ vim.fn.json_encode(result) }, os.getenv('RESULT'))
  vim.cmd('qall!')
end

local ok, failure = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('KOG')))
  local buf = vim.api.nvim_get_current_buf()
  local client = vim.lsp.start_client({
    name = 'dodar',
    cmd = { os.getenv('DODAR'), '--lsp' },
    root_dir = vim.fn.getcwd(),
  })
  assert(client, 'the server did not start')
  vim.lsp.buf_attach_client(buf, client)

  local function diagnostics()
    local found = {}
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      table.insert(found, { lnum = d.lnum, col = d.col, end_lnum = d.end_lnum, end_col = d.end_col,
                            message = d.message })
    end
    table.sort(found, function(a, b)
      if a.lnum ~= b.lnum then return a.lnum < b.lnum end
      return a.col < b.col
    end)
    return found
  end

  assert(vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20), 'no diagnostics')
  result.diagnostics = diagnostics()

  -- The cursor on the first character of `text` on line `row` (from 1).
  local function cursorOn(row, text)
    local line = vim.api.nvim_buf_get_lines(buf, row - 1, row, true)[1]
    local col = assert(line:find(text, 1, true), text .. ' is not on line ' .. row) - 1
    vim.api.nvim_win_set_cursor(0, { row, col })
  end
  local function request(method, extra)
    local params = vim.lsp.util.make_position_params()
    for key, value in pairs(extra or {}) do params[key] = value end
    local replies = vim.lsp.buf_request_sync(buf, method, params, 5000)
    assert(replies and replies[client], 'no reply to ' .. method)
    return replies[client]
  end

  -- An error reply: `err` since Neovim 0.8, `error` before.
  local function refusal(reply)
    local err = reply.err or reply.error
    return err and { code = err.code, message = err.message }
  end

  -- Go to definition, from a call.
  local spot = vim.json and vim.json.decode(os.getenv('SPOTS')) or vim.fn.json_decode(os.getenv('SPOTS'))
  cursorOn(spot.call_row, spot.call_text)
  local reply = request('textDocument/definition')
  assert(reply.result and reply.result[1], 'no definition')
  vim.lsp.util.jump_to_location(reply.result[1], 'utf-16')
  local at = vim.api.nvim_win_get_cursor(0)
  result.definition = { row = at[1], col = at[2] }

  -- Rename: refused for a builtin and for a name declared already, then done.
  cursorOn(spot.builtin_row, spot.builtin_text)
  result.builtin_refusal = refusal(request('textDocument/rename', { newName = 'anything' }))
  cursorOn(spot.rename_row, spot.rename_text)
  result.declared_refusal = refusal(request('textDocument/rename', { newName = spot.declared }))
  result.invalid_refusal = refusal(request('textDocument/rename', { newName = '2fast' }))
  reply = request('textDocument/rename', { newName = spot.new_name })
  assert(reply.result, 'no rename edit')
  vim.lsp.util.apply_workspace_edit(reply.result, 'utf-16')
  result.renamed = vim.api.nvim_buf_get_lines(buf, 0, -1, true)

  -- Completion after `call`, on a line of its own in main.
  vim.api.nvim_buf_set_lines(buf, spot.complete_row - 1, spot.complete_row - 1, true, { '\tcall w' })
  vim.api.nvim_win_set_cursor(0, { spot.complete_row, #'\tcall w' })
  reply = request('textDocument/completion')
  local items = reply.result and (reply.result.items or reply.result) or {}
  result.completion = {}
  for _, item in ipairs(items) do table.insert(result.completion, item.label) end

  -- The diagnostics once the edits are in (sent as incremental changes).
  vim.wait(1500, function() return false end, 50)
  result.final_text = vim.api.nvim_buf_get_lines(buf, 0, -1, true)
  result.final_diagnostics = diagnostics()

  vim.lsp.stop_client(client)
  vim.wait(5000, function() return vim.lsp.get_client_by_id(client) == nil end, 20)
end)
if not ok then result.error = tostring(failure) end
finish()
