-- Neovim (0.7 and later) as the language server's client, headless: opens
-- the file named by $SORVANE_FILE, prints the diagnostics it receives,
-- applies the first quick fix offered for the first of them, and prints
-- the diagnostics of the fixed text. The start_client lines are the
-- README's configuration.
vim.cmd('filetype on')
vim.cmd('edit ' .. vim.fn.fnameescape(vim.env.SORVANE_FILE))
local bufnr = vim.api.nvim_get_current_buf()

local client_id = vim.lsp.start_client({
  name = 'sorvane',
  cmd = { 'sorvane', '--lsp' },
  root_dir = vim.fn.getcwd(),
})
vim.lsp.buf_attach_client(bufnr, client_id)

local function code_of(d)
  return d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code) or '?'
end

local function sorted_diagnostics()
  local list = vim.diagnostic.get(bufnr)
  table.sort(list, function(a, b) return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col) end)
  return list
end

local function print_diagnostics(label)
  local list = sorted_diagnostics()
  for _, d in ipairs(list) do
    io.stdout:write(string.format('%s %d:%d-%d %s %s %s\n', label, d.lnum, d.col, d.end_col, d.source,
      code_of(d), d.message))
  end
  io.stdout:write(string.format('%s count %d\n', label, #list))
end

local function fail(text)
  io.stdout:write('FAILED: ' .. text .. '\n')
  vim.cmd('cquit 1')
end

if not vim.wait(10000, function() return #vim.diagnostic.get(bufnr) > 0 end, 20) then
  fail('no diagnostics arrived')
end
print_diagnostics('before')

-- The quick fix of the first finding, as the editor's code action menu
-- would apply it.
local client = vim.lsp.get_client_by_id(client_id)
local first = sorted_diagnostics()[1]
local position = { line = first.lnum, character = first.col }
local reply = client.request_sync('textDocument/codeAction', {
  textDocument = { uri = vim.uri_from_bufnr(bufnr) },
  range = { start = position, ['end'] = position },
  context = { diagnostics = {} },
}, 5000, bufnr)
if not reply or reply.err or not reply.result or #reply.result == 0 then
  fail('no code action came')
end
local action = reply.result[1]
io.stdout:write('action ' .. action.title .. '\n')
local before = #vim.diagnostic.get(bufnr)
vim.lsp.util.apply_workspace_edit(action.edit, client.offset_encoding)
if not vim.wait(10000, function() return #vim.diagnostic.get(bufnr) < before end, 20) then
  fail('the diagnostics did not change after the fix')
end
print_diagnostics('after')
io.stdout:write('line ' .. vim.api.nvim_buf_get_lines(bufnr, 0, 1, false)[1] .. '\n')
vim.lsp.stop_client(client_id)
vim.cmd('qall!')
