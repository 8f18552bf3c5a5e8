'use strict';
// The device's side of a class: join with the code, then show the game and send the keys the
// player may press. Everything shown is set as text, never as markup.
(() => {
  const TokenKey = 'corvane-class-token';
  const Categories = ['Old Test. A', 'Old Test. B', 'Geography, etc.', 'Life of Jesus', 'New Testament'];
  const $ = (id) => document.getElementById(id);
  let socket = null;
  let retries = 0;
  let state = null;
  let resuming = false;

  function setStatus(text) { $('status').textContent = text; }

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  // One tap per wait: the buttons stay off until the game shows what came of it.
  function press(message) {
    for (const button of document.querySelectorAll('#game button')) button.disabled = true;
    send(message);
  }

  function connect() {
    const scheme = location.protocol === 'https:' ? 'wss://' : 'ws://';
    socket = new WebSocket(scheme + location.host + '/ws');
    socket.addEventListener('open', () => {
      retries = 0;
      setStatus('Connected.');
      const token = sessionStorage.getItem(TokenKey);
      resuming = token !== null;
      if (resuming) send({ t: 'resume', token });
    });
    socket.addEventListener('message', (event) => {
      let message;
      try { message = JSON.parse(event.data); } catch { return; }
      if (message.t === 'joined') {
        sessionStorage.setItem(TokenKey, message.token);
        resuming = false;
      } else if (message.t === 'state') {
        if (resuming && message.you === 0 && message.refusal) {
          sessionStorage.removeItem(TokenKey);
          resuming = false;
        }
        state = message;
        render();
      }
    });
    socket.addEventListener('close', () => {
      socket = null;
      setStatus('Connection lost: trying again…');
      const delay = Math.min(8000, 400 * 2 ** retries++);
      setTimeout(connect, delay);
    });
  }

  function playerLabel(index, player) {
    const number = index + 1;
    if (!player.name) return 'Player ' + number + ' (free)';
    return 'Player ' + number + ': ' + player.name + ' (join the team)';
  }

  function renderJoin() {
    $('join').hidden = false;
    $('game').hidden = true;
    const choice = $('player-choice');
    const chosen = choice.querySelector('input:checked');
    const keep = chosen ? chosen.value : '1';
    for (const label of choice.querySelectorAll('label')) label.remove();
    state.players.forEach((player, index) => {
      const label = document.createElement('label');
      const radio = document.createElement('input');
      radio.type = 'radio';
      radio.name = 'player';
      radio.value = String(index + 1);
      radio.checked = radio.value === keep;
      radio.addEventListener('change', updateNameRow);
      label.append(radio, playerLabel(index, player));
      choice.append(label);
    });
    if (!choice.querySelector('input:checked') && choice.querySelector('input')) choice.querySelector('input').checked = true;
    if (state.players.length === 0) $('refusal').textContent = state.refusal || 'The quiz is not taking players yet.';
    else $('refusal').textContent = state.refusal;
    updateNameRow();
  }

  function chosenPlayer() {
    const chosen = $('player-choice').querySelector('input:checked');
    return chosen ? Number(chosen.value) : 0;
  }

  function updateNameRow() {
    const player = state && state.players[chosenPlayer() - 1];
    $('name-row').hidden = !(player && !player.name);
  }

  function turnName() {
    const player = state.players[state.turn - 1];
    return player ? player.name : '';
  }

  function clear(element) { while (element.firstChild) element.firstChild.remove(); }

  function renderBoard() {
    const cells = $('cells');
    clear(cells);
    for (const title of Categories) {
      const head = document.createElement('div');
      head.className = 'head';
      head.textContent = title;
      head.setAttribute('aria-hidden', 'true');
      cells.append(head);
    }
    const free = new Set(state.free || []);
    for (let cell = 1; cell <= 20; cell++) {
      const button = document.createElement('button');
      button.type = 'button';
      const value = 100 * (Math.floor((cell - 1) / 5) + 1);
      button.textContent = String(value);
      button.setAttribute('aria-label', Categories[(cell - 1) % 5] + ', ' + value + ' points');
      if (!free.has(cell)) button.className = 'taken';
      button.disabled = !state.mayPress || !free.has(cell);
      button.addEventListener('click', () => press({ t: 'cell', cell }));
      cells.append(button);
    }
    $('round').textContent = 'Round ' + state.round;
  }

  function renderQuestion() {
    const level = state.level ? ', ' + 100 * state.level + ' points' : '';
    $('category').textContent = state.category + level;
    $('question-text').textContent = state.question;
    const choices = $('choices');
    clear(choices);
    state.choices.forEach((text, index) => {
      const letter = 'abcd'[index];
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = letter + ')  ' + text;
      button.setAttribute('aria-label', 'Answer ' + letter + ': ' + text);
      button.disabled = !(state.mayPress && state.wait === 'answer');
      button.addEventListener('click', () => press({ t: 'key', key: letter }));
      choices.append(button);
    });
  }

  function renderResult() {
    const verdict = $('verdict');
    verdict.textContent = state.right ? 'RIGHT!' : 'Sorry, ' + state.chosen + ' is incorrect.';
    verdict.className = state.right ? 'right' : 'wrong';
    const index = 'abcd'.indexOf(state.answer);
    $('right-choice').textContent = index >= 0 ? 'The answer: ' + state.answer + ')  ' + state.choices[index] : '';
    $('reference').textContent = 'Bible reference: ' + state.reference;
  }

  function renderScores() {
    const rows = $('score-rows');
    clear(rows);
    state.players.forEach((player, index) => {
      const row = document.createElement('tr');
      if (index + 1 === state.turn) row.className = 'turn';
      for (const text of [player.name + (index + 1 === state.you ? ' (you)' : ''), String(player.points),
        player.right + ' of ' + player.asked, String(player.devices)]) {
        const cell = document.createElement('td');
        cell.textContent = text;
        row.append(cell);
      }
      rows.append(row);
    });
  }

  function renderGame() {
    $('join').hidden = true;
    $('game').hidden = false;
    const wait = state.wait;
    const mine = state.mayPress;
    let turn = '';
    if (wait === 'end') turn = 'The game is over.';
    else if (wait === 'quitbox') turn = 'The quiz asks whether to stop…';
    else if (wait === 'joining') turn = 'Waiting for the game to start…';
    else if (state.turn) turn = mine ? 'Your turn, ' + turnName() + '!' : turnName() + '’s turn';
    $('turn').textContent = turn;
    $('board').hidden = wait !== 'board';
    if (wait === 'board') renderBoard();
    const asked = typeof state.question === 'string' && (wait === 'answer' || wait === 'continue' || wait === 'nothing');
    $('question').hidden = !asked || wait === 'end';
    if (asked) renderQuestion();
    $('result').hidden = wait !== 'continue';
    if (wait === 'continue') renderResult();
    $('continue').hidden = !(wait === 'continue' && mine);
    $('continue').disabled = false;
    let waiting = '';
    if (wait === 'board' && !mine) waiting = turnName() + ' picks a question.';
    if (wait === 'answer' && !mine) waiting = turnName() + ' answers.';
    $('waiting').textContent = waiting;
    renderScores();
  }

  function render() {
    if (!state) return;
    if (state.you === 0) renderJoin();
    else renderGame();
  }

  $('join-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const player = chosenPlayer();
    if (!player) return;
    send({ t: 'join', code: $('code').value.trim(), player, name: $('name').value });
  });
  $('continue').addEventListener('click', () => press({ t: 'key', key: 'enter' }));
  connect();
})();
